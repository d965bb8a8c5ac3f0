// Runs our extension in its module format (GNOME 45 and later) outside a Shell, under gjs:
// a display of its own stands for global.display, and each line of standard input gives the
// window that gets the focus ("CLASS INSTANCE", "-" for none). It owns org.gnome.Shell on the
// session bus first, as the Shell's own connection does, and says "ready" then; "focused LINE"
// once it has told the extension.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const display = {
    focus_window: null,
    handlers: new Map(),
    next: 1,
    connect(signal, handler) {
        this.handlers.set(this.next, {signal, handler});
        return this.next++;
    },
    disconnect(id) {
        this.handlers.delete(id);
    },
};
globalThis.global = {display};

const window = (windowClass, instance) => ({
    get_wm_class: () => windowClass,
    get_wm_class_instance: () => instance,
    get_gtk_application_id: () => null,
});

const {default: Extension} = await import(`file://${System.programArgs[0]}`);
const extension = new Extension();
const loop = new GLib.MainLoop(null, false);
const input = new Gio.DataInputStream({base_stream: new Gio.UnixInputStream({fd: 0})});
const nextLine = () => input.read_line_async(0, null, (stream, result) => {
    const [line] = stream.read_line_finish_utf8(result);
    if (line === null) {
        extension.disable();
        loop.quit();
        return;
    }
    const [windowClass, instance] = line.split(' ');
    display.focus_window = windowClass === '-' ? null : window(windowClass, instance || '');
    for (const {signal, handler} of display.handlers.values())
        if (signal === 'notify::focus-window') handler();
    print(`focused ${line}`);
    nextLine();
});
Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.gnome.Shell', Gio.BusNameOwnerFlags.NONE,
    () => {
        extension.enable();
        print('ready');
        nextLine();
    }, null);
loop.run();
