// Run in the main frame's document before the document's own script, it says which windows the
// document asks for: the engine says only whether a user's gesture came before a new window is
// asked for, not which frame asked. It speaks through console messages, which every frame can
// write, so each of its words begins with a secret that only this script knows; a frame of
// another site can reach neither this document's script nor its `open`. The document's own script
// could reach the original `open`, and so ask without a word, which opens nothing.
(() => {
    const secret = '%1', origin = location.origin, say = console.debug.bind(console);
    const opensWindow = target => !['', '_self', '_top', '_parent'].includes(target.toLowerCase());
    const baseTarget = () => {
        const base = document.querySelector('base[target]');
        return base ? base.getAttribute('target') : '';
    };
    const attribute = (element, name) => element && element.hasAttribute(name)
        ? element.getAttribute(name) : null;
    // The document's script can replace what a function is called through, so this holds on to
    // the engine's own.
    const apply = Reflect.apply, activation = navigator.userActivation;
    const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
    const active = getter(UserActivation.prototype, 'isActive');
    const cancelled = getter(Event.prototype, 'defaultPrevented');
    const listen = EventTarget.prototype.addEventListener;
    const unlisten = EventTarget.prototype.removeEventListener;
    // A word said without the user's gesture would lie in wait for a window that a frame asks
    // for on the user's click in it.
    const announce = address => {
        if (apply(active, activation, []) !== true)
            return;
        try {
            say(secret + ' ' + origin + ' ' + new URL(address, document.baseURI).href);
        } catch (error) {}
    };
    // What the document asks for goes on as it would have, whatever the watcher makes of it.
    const heedless = watch => {
        try {
            watch();
        } catch (error) {}
    };
    const form = HTMLFormElement.prototype;
    const formAction = getter(form, 'action'), formMethod = getter(form, 'method');
    // Only a GET form's address holds all that it sends, and the window opens in place by its
    // address.
    const announceForm = (element, submitter) => {
        const target = attribute(submitter, 'formtarget') ?? attribute(element, 'target') ?? '';
        const method = submitter && submitter.hasAttribute('formmethod')
            ? submitter.formMethod : apply(formMethod, element, []);
        if (!opensWindow(target || baseTarget()) || method !== 'get')
            return;
        const address = new URL(submitter && submitter.hasAttribute('formaction')
            ? submitter.formAction : apply(formAction, element, []));
        const fields = new FormData(element);
        if (submitter && submitter.name)
            fields.append(submitter.name, submitter.value);
        address.search = new URLSearchParams(fields).toString();
        announce(address.href);
    };
    const announceLink = event => {
        for (const node of event.composedPath()) {
            if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
                const opens = opensWindow(attribute(node, 'target') || baseTarget()) ||
                    event.ctrlKey || event.shiftKey || event.metaKey;
                if (node.href && opens)
                    announce(node.href);
                return;
            }
        }
    };
    // Only what the document goes on to open is announced: the word comes once the document's own
    // listeners have run, which may have changed the address or cancelled the event. A listener
    // added to the window as the event reaches it first runs after every other one there as the
    // event comes back; an event that a listener stops on its way opens nothing in place.
    const afterListeners = (type, watch) => {
        let pending = null;
        apply(listen, window, [type, event => {
            if (pending)
                apply(unlisten, window, [type, pending]);
            pending = last => {
                if (last !== event)
                    return;
                apply(unlisten, window, [type, pending]);
                pending = null;
                if (apply(cancelled, event, []) !== true)
                    heedless(() => watch(event));
            };
            apply(listen, window, [type, pending]);
        }, true]);
    };
    afterListeners('click', announceLink);
    afterListeners('submit', event => announceForm(event.target, event.submitter));
    const submit = form.submit;
    form.submit = function () {
        heedless(() => this instanceof HTMLFormElement && announceForm(this, null));
        return apply(submit, this, []);
    };
    const open = window.open;
    window.open = function (address, target) {
        heedless(() => {
            if ((address ?? '') !== '' && opensWindow(String(target ?? '') || '_blank'))
                announce(String(address));
        });
        return apply(open, this, arguments);
    };
})()
