// Screens this version keeps switched off: nothing of them is shown or fetched.

/** The cover workspace, the tab beside the editing one. */
export const coverWorkspaceEnabled = false;
/** The skills picker of the agent composer. */
export const skillsPickerEnabled = false;
/** The generation tabs of the agent panel. */
export const generationTabsShown = false;
