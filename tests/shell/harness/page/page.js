// The shell harness's page: helpers that the tests call through the shell,
// so that every load and fetch is the page's own, under its policy.
"use strict";
window.policyViolations = [];
document.addEventListener("securitypolicyviolation", (event) => {
    window.policyViolations.push(event.violatedDirective);
});

window.tryFetch = (url) =>
    fetch(url).then(
        () => "loaded",
        () => "refused",
    );

window.loadImage = (url) =>
    new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image.naturalWidth > 0 ? "loaded" : "empty");
        image.onerror = () => resolve("refused");
        image.src = url;
    });

window.loadVideo = (url) =>
    new Promise((resolve) => {
        const video = document.createElement("video");
        video.muted = true;
        video.preload = "auto";
        video.onloadeddata = () => resolve(video.videoWidth > 0 ? "loaded" : "empty");
        video.onerror = () => resolve("refused");
        video.src = url;
        document.body.appendChild(video);
    });

// Everything the shell delivers to the page's listeners, in order.
window.received = [];
window.listenTo = (event) =>
    window.__VANTREL_SHELL__.listen(event, ({ payload }) => window.received.push(payload));

// Drags inside the page: the asset block carries an asset, as the media bin's
// items do, and every drop the page itself sees is kept with its types.
window.pageDrops = [];
document.addEventListener("dragstart", (event) => {
    if (event.target.id === "asset") event.dataTransfer.setData("application/x-vantrel-asset", "asset-1");
});
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
    event.preventDefault();
    window.pageDrops.push([...event.dataTransfer.types]);
});

console.log("shell test page ready");
