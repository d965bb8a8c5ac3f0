/*
 * Opens a message bus connection within a time limit. The asynchronous connect runs on a private
 * main context that is pushed as this thread's default, so its callback runs only in the loop
 * here, and a timeout source on that same context cancels the attempt. busAnswers uses this as a
 * probe and closes whatever it got.
 */
#include "platform/bus_connect.h"

// No Qt header here: GIO's name fields "signals", which Qt makes a keyword.
#include <gio/gio.h>

namespace rx {

GDBusConnection* connectBusWithin(const std::string& address, int timeoutMs) {
    GMainContext* context = g_main_context_new();
    // Pushed before the call so that GIO dispatches the pending operation's callback on this
    // context.
    g_main_context_push_thread_default(context);
    struct Attempt {
        GDBusConnection* connection = nullptr;
        bool done = false;
    } attempt;
    GCancellable* cancel = g_cancellable_new();
    g_dbus_connection_new_for_address(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<Attempt*>(data);
            // This also runs after a cancel; finish then gives nullptr, so the wait loop ends
            // either way.
            a->connection = g_dbus_connection_new_for_address_finish(result, nullptr);
            a->done = true;
        },
        &attempt);
    // A negative timeout counts as 0, so the cancel comes on the first iterations.
    GSource* timeout = g_timeout_source_new(guint(timeoutMs < 0 ? 0 : timeoutMs));
    g_source_set_callback(
        timeout,
        [](gpointer data) {
            g_cancellable_cancel(static_cast<GCancellable*>(data));
            return G_SOURCE_REMOVE;
        },
        cancel, nullptr);
    g_source_attach(timeout, context);
    while (!attempt.done) g_main_context_iteration(context, TRUE);
    // The timeout is removed whether or not it fired, so it cannot cancel anything after the loop.
    g_source_destroy(timeout);
    g_source_unref(timeout);
    g_object_unref(cancel);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return attempt.connection;
}

bool busAnswers(const std::string& address, int timeoutMs) {
    GDBusConnection* connection = connectBusWithin(address, timeoutMs);
    if (!connection) return false;
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return true;
}

}  // namespace rx
