// What the RX-240 Configurator needs from GNOME Shell. FocusReporter tells it which
// application's window has the focus, so that a profile named for that application becomes
// current: the configurator owns the bus name below while it runs; nothing is sent while it
// does not, and it is told the focus as soon as it appears. It takes such calls only from the
// Shell itself. PopupPlacer puts the configurator's popups centred on the window they belong
// to: they name it as their parent, but the Shell centres only GTK's modal dialogs.

const CONFIGURATOR = 'example.rx240.configurator';
const WATCH_PATH = '/org/rx240/FocusWatch';
const WATCH_INTERFACE = 'org.rx240.FocusWatch';

class FocusReporter {
    constructor(Gio, GLib, display) {
        this._Gio = Gio;
        this._GLib = GLib;
        this._display = display;
        this._focusHandler = 0;
        this._nameWatch = 0;
        this._present = false;
    }

    enable() {
        const Gio = this._Gio;
        this._focusHandler = this._display.connect('notify::focus-window', () => this._tell());
        this._nameWatch = Gio.bus_watch_name(Gio.BusType.SESSION, CONFIGURATOR,
            Gio.BusNameWatcherFlags.NONE,
            () => {
                this._present = true;
                this._tell();
            },
            () => {
                this._present = false;
            });
    }

    disable() {
        if (this._focusHandler) this._display.disconnect(this._focusHandler);
        this._focusHandler = 0;
        if (this._nameWatch) this._Gio.bus_unwatch_name(this._nameWatch);
        this._nameWatch = 0;
        this._present = false;
    }

    // The window's class (X11's WM_CLASS class, or the Wayland app id) and its instance name.
    _tell() {
        if (!this._present) return;
        const window = this._display.focus_window;
        const text = value => (value === null || value === undefined ? '' : String(value));
        let app = '', instance = '';
        if (window) {
            app = text(window.get_wm_class());
            instance = text(window.get_wm_class_instance());
            // A Wayland window gives its app id as its class; a GTK application may give
            // its application id instead.
            if (!app) app = text(window.get_gtk_application_id());
        }
        const Gio = this._Gio;
        Gio.DBus.session.call(CONFIGURATOR, WATCH_PATH, WATCH_INTERFACE, 'windowActivated',
            new this._GLib.Variant('(ss)', [app, instance]), null,
            Gio.DBusCallFlags.NO_AUTO_START, 1000, null, null);
    }
}

class PopupPlacer {
    constructor(display) {
        this._display = display;
        this._created = 0;
    }

    enable() {
        // A Wayland window has its app id, parent and size once it is shown; it is moved
        // before the next frame.
        this._created = this._display.connect('window-created', (display, window) => {
            const shown = window.connect('shown', () => {
                window.disconnect(shown);
                if (window.get_wm_class() === CONFIGURATOR && window.get_transient_for())
                    this._centre(window);
            });
        });
    }

    disable() {
        if (this._created) this._display.disconnect(this._created);
        this._created = 0;
    }

    _centre(window) {
        const parent = window.get_transient_for();
        if (!parent) return;
        const outer = parent.get_frame_rect();
        const inner = window.get_frame_rect();
        window.move_frame(true, outer.x + Math.round((outer.width - inner.width) / 2),
            outer.y + Math.round((outer.height - inner.height) / 2));
    }
}
