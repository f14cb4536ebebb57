// The pictures a composition may show, by project asset id.

export interface ImageSource {
    url: string;
    width?: number | null;
    height?: number | null;
}

export type ImageSources = Readonly<Record<string, ImageSource>>;
