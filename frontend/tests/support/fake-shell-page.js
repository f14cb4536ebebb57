// Runs in the page before the shell's interface script: a stand-in for the
// shell's script-message handler "vantrel". Every message goes to the test's
// backend through the binding __vantrelFakeBackend, as JSON, the way the shell
// reads it (so a Channel arrives as its "__CHANNEL__:" reference). An answer
// comes back as its JSON text, as the shell sends it; a failure as the
// message text, which the promise rejects with.
(() => {
    "use strict";
    const invokeKey = "fake-shell-invoke-key";
    window.__VANTREL_INVOKE_KEY__ = invokeKey;
    const postMessage = async (message) => {
        if (message.invokeKey !== invokeKey) throw "invoke key mismatch";
        const args = JSON.parse(JSON.stringify(message.args ?? {}));
        const reply = await window.__vantrelFakeBackend(message.command, args);
        if (reply.ok) return reply.json;
        throw reply.error;
    };
    window.webkit = { messageHandlers: { vantrel: { postMessage } } };
})();
