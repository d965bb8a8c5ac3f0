// For the tests only. The Shell starts in the overview, where a new window gets no focus: once
// start-up is complete the overview is closed, and then the name org.rx240.test.Shell is owned,
// which the test waits for. Activate(app) gives the focus to that application's window;
// Windows() tells where each window is on the screen (JSON); Click(x, y) clicks there with a
// pointer of its own, as a user would; Screenshot(path) saves the top bar as a PNG.
'use strict';

const {Clutter, Gio, GLib, Shell} = imports.gi;
const Main = imports.ui.main;

const INTERFACE = `<node><interface name="org.rx240.test.Shell">
  <method name="Activate"><arg type="s" direction="in" name="app"/>
    <arg type="b" direction="out" name="found"/></method>
  <method name="Windows"><arg type="s" direction="out" name="windows"/></method>
  <method name="Click"><arg type="i" direction="in" name="x"/>
    <arg type="i" direction="in" name="y"/></method>
  <method name="Screenshot"><arg type="s" direction="in" name="path"/>
    <arg type="b" direction="out" name="done"/></method>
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

    Windows() {
        return JSON.stringify(global.get_window_actors().map(actor => {
            const w = actor.meta_window;
            const r = w.get_frame_rect();
            return {app: w.get_wm_class(), title: w.get_title(), x: r.x, y: r.y,
                width: r.width, height: r.height, focus: w.has_focus()};
        }));
    }

    // The pointer goes there first, and presses once the window under it has seen it come.
    Click(x, y) {
        if (!this._pointer) {
            this._pointer = Clutter.get_default_backend().get_default_seat()
                .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        }
        const time = () => GLib.get_monotonic_time();
        this._pointer.notify_absolute_motion(time(), x, y);
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 100, () => {
            this._pointer.notify_button(time(), Clutter.BUTTON_PRIMARY,
                Clutter.ButtonState.PRESSED);
            this._pointer.notify_button(time(), Clutter.BUTTON_PRIMARY,
                Clutter.ButtonState.RELEASED);
            return GLib.SOURCE_REMOVE;
        });
    }

    ScreenshotAsync([path], invocation) {
        const stream = Gio.File.new_for_path(path)
            .replace(null, false, Gio.FileCreateFlags.NONE, null);
        new Shell.Screenshot().screenshot_area(0, 0, global.stage.width, Main.panel.height,
            stream, (shooter, result) => {
                let done = true;
                try {
                    shooter.screenshot_area_finish(result);
                } catch (e) {
                    done = false;
                }
                stream.close(null);
                invocation.return_value(new GLib.Variant('(b)', [done]));
            });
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
