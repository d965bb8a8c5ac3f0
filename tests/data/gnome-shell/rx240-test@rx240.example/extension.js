// For the tests only. The Shell starts in the overview, where a new window gets no focus: once
// start-up is complete the overview is closed, and then the name org.rx240.test.Shell is owned,
// which the test waits for. Activate(app) gives the focus to that application's window.
'use strict';

const {Gio} = imports.gi;
const Main = imports.ui.main;

const INTERFACE = `<node><interface name="org.rx240.test.Shell">
  <method name="Activate"><arg type="s" direction="in" name="app"/>
    <arg type="b" direction="out" name="found"/></method>
</interface></node>`;

class TestExtension {
    enable() {
        this._handlers = [];
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, '/org/rx240/test/Shell');
        const ready = () => {
            Main.overview.hide();
            this._name = Gio.bus_own_name_on_connection(Gio.DBus.session,
                'org.rx240.test.Shell', Gio.BusNameOwnerFlags.NONE, null, null);
        };
        if (Main.layoutManager._startingUp) {
            this._handlers.push(Main.layoutManager.connect('startup-complete', ready));
        } else {
            ready();
        }
    }

    disable() {
        this._handlers.forEach(id => Main.layoutManager.disconnect(id));
        if (this._name) Gio.bus_unown_name(this._name);
        this._object.unexport();
    }

    Activate(app) {
        const window = global.get_window_actors().map(actor => actor.meta_window)
            .find(w => w.get_wm_class() === app);
        if (!window) return false;
        window.activate(global.get_current_time());
        return true;
    }
}

function init() {
    return new TestExtension();
}
