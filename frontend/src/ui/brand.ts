// The brand values screens show: names, the website and the icon.

/** The application's name in lower case, as the wordmark spells it. */
export const brandName = "vantrel";
export const brandDisplayName = "Vantrel";
/** The account website when the account view names none. */
export const brandWebsite = "https://vantrel.app";
export const appIconPath = "./brand/png/app/app-icon-128.png";
