// The colours of the generic templates' three themes.
import type { MotionParams } from "../../model/motion-params";

export interface ThemePalette {
    background: string;
    panel: string;
    ink: string;
    muted: string;
    line: string;
    secondary: string;
}

export const themePalettes: Record<MotionParams["theme"], ThemePalette> = {
    editorial: { background: "#eeeae1", panel: "#faf8f1", ink: "#182625", muted: "#64716c", line: "#d8ded3", secondary: "#adc5bd" },
    studio: { background: "#15212d", panel: "#1d3040", ink: "#f0f6fb", muted: "#93aab9", line: "#345062", secondary: "#7da5ba" },
    tech: { background: "#090f1b", panel: "#101c2e", ink: "#edf5ff", muted: "#849bbb", line: "#263a56", secondary: "#517fa9" },
};

// The explainer family's own paper and ink when it covers the picture, with a lighter sheet for its panel.
export const explainerFull = { backdrop: "#f2efe6", ink: "#181b1d", panel: themePalettes.editorial.panel };
