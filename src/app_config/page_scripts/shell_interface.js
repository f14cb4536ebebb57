// The page's interface to the desktop shell, defined before the page's own
// scripts run: command calls, events, channels, the window gestures and file
// drops. Messages go to the shell's script-message handler "vantrel", whose
// replies (a value as its JSON text, a failure as its message) resolve or
// reject the promise of a call. The invoke key, which the shell defines just
// before this script, is taken and removed at once.
(() => {
  "use strict";
  if (window.__VANTREL_SHELL__) return;
  const handler = window.webkit.messageHandlers.vantrel;
  const invokeKey = window.__VANTREL_INVOKE_KEY__;
  delete window.__VANTREL_INVOKE_KEY__;

  const callbacks = new Map();
  let nextCallback = 1;
  const register = (callback) => {
    const id = nextCallback++;
    callbacks.set(id, callback);
    return id;
  };

  // Arguments travel as plain JSON data: a Channel as its "__CHANNEL__:"
  // reference, which the message's own copying could not carry. An answer
  // comes back as JSON text, so that its members keep their order.
  const invoke = (command, args = {}) =>
    handler.postMessage({ invokeKey, command, args: JSON.parse(JSON.stringify(args)) }).then(
      (answer) => JSON.parse(answer),
      (error) => {
        throw typeof error === "string" ? error : String(error && error.message ? error.message : error);
      },
    );

  class Channel {
    constructor() {
      this.onmessage = () => {};
      this.id = register((message) => this.onmessage(message));
    }
    toJSON() {
      return `__CHANNEL__:${this.id}`;
    }
  }

  const listen = async (event, eventHandler) => {
    const id = register((payload) => eventHandler({ event, payload }));
    await invoke("plugin:event|listen", { event, handler: id });
    return () => {
      callbacks.delete(id);
      return invoke("plugin:event|unlisten", { event, eventId: id });
    };
  };

  window.__VANTREL_SHELL__ = Object.freeze({
    invoke,
    listen,
    Channel,
    startDragging: () => invoke("plugin:window|start_dragging"),
    toggleMaximize: () => invoke("plugin:window|toggle_maximize"),
    onFileDrop: (dropHandler) =>
      listen("vantrel-file-drop", ({ payload }) => dropHandler(payload.phase, payload.paths)),
    // The shell's way in: a reply to a channel or an event listener.
    deliver: (id, payload) => {
      const callback = callbacks.get(id);
      if (callback) callback(payload);
    },
  });
})();
