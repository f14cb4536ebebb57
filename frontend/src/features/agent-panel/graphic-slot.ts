// The place above the composer where the motion-graphics library offers its
// attachment: the library fills it, the panel only hosts it.
import type { ReactNode } from "react";
import type { GraphicContext } from "../../model/chat";

export interface GraphicAttachmentSlot {
    /** What the library shows; `attach` puts an animation into the composer with its display label. */
    render(host: { attach: (graphic: GraphicContext, label: string) => void }): ReactNode;
}
