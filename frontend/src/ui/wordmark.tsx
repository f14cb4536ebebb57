/** The product's wordmark. */
export function Wordmark({ width = 112, height = 24 }: { width?: number; height?: number }) {
    return <img className="wordmark" src="./brand/svg/vantrelmark-on-dark.svg" width={width} height={height} alt="vantrel" draggable={false} />;
}
