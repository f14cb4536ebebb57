/** The screen shown until the application's state is there: the wordmark, a spinner and a line of status. */
export function LoadingScreen({ notice }: { notice?: string }) {
    return (
        <main className="loading-screen flex h-full flex-col items-center justify-center gap-6" aria-busy="true">
            <img
                className="loading-screen__wordmark"
                src="./brand/svg/vantrelmark-on-dark.svg"
                width={185}
                height={40}
                alt="vantrel"
                draggable={false}
            />
            <div className="flex items-center gap-3">
                <span className="spinner" role="progressbar" aria-label="正在打开项目…" />
                <p className="loading-screen__status m-0">{notice ?? "正在打开项目…"}</p>
            </div>
        </main>
    );
}
