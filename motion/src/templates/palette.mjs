// The three theme palettes, each completed by the animation's accent colour.

const THEMES = {
    editorial: { ground: '#f3eee3', surface: '#fffbf2', ink: '#1f1c18', muted: '#6e665a', line: '#d8cdbb' },
    studio: { ground: '#15181d', surface: '#21252c', ink: '#f4f3ee', muted: '#a8afb7', line: '#3a414b' },
    tech: { ground: '#07110e', surface: '#0e1d18', ink: '#e6f5ec', muted: '#84a797', line: '#1e3a30' },
};

function luminance(colour) {
    const [r, g, b] = [1, 3, 5].map((at) => Number.parseInt(colour.slice(at, at + 2), 16) / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a, b) {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
}

// `figure` is the accent where it stands out from the ground, else the ink:
// numbers and data must read on every theme.
export function palette(theme, accent) {
    const colors = THEMES[theme];
    return { ...colors, accent, onAccent: luminance(accent) > 0.4 ? '#14130f' : '#ffffff',
        figure: contrast(accent, colors.ground) >= 2.2 ? accent : colors.ink };
}
