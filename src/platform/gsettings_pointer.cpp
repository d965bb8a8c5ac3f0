#include "platform/gsettings_pointer.h"

// No Qt header here: GIO's name fields "signals", which Qt makes a keyword.
#include <gio/gio.h>

#include <algorithm>
#include <string>

namespace rx {

namespace {

constexpr const char* kSpeedKey = "speed";
constexpr const char* kProfileKey = "accel-profile";
constexpr const char* kDoubleClickKey = "double-click";

// Profiles of accel-profile: "flat" is a constant factor, i.e. no pointer precision; "adaptive"
// and "default" (the device's own, adaptive for mice) accelerate.
constexpr const char* kFlatProfile = "flat";
constexpr const char* kDefaultProfile = "default";

bool accepts(GSettingsSchemaKey* key, GVariant* value) {
    g_variant_ref_sink(value);
    const bool ok = g_settings_schema_key_range_check(key, value);
    g_variant_unref(value);
    return ok;
}

// Whether the schema has the key with the type we read it as; a profile key must also take
// both values we write.
bool usableKey(GSettingsSchema* schema, const char* name, const GVariantType* type) {
    if (!g_settings_schema_has_key(schema, name)) return false;
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, name);
    bool ok = g_variant_type_equal(g_settings_schema_key_get_value_type(key), type);
    if (ok && std::string(name) == kProfileKey) {
        ok = accepts(key, g_variant_new_string(kFlatProfile)) &&
             accepts(key, g_variant_new_string(kDefaultProfile));
    }
    g_settings_schema_key_unref(key);
    return ok;
}

class GSettingsPointerSettings final : public PointerSettings {
  public:
    GSettingsPointerSettings(GSettingsSchema* schema, GSettingsBackend* backend)
        : settings_(g_settings_new_full(schema, backend, nullptr)),
          speed_(usableKey(schema, kSpeedKey, G_VARIANT_TYPE_DOUBLE)),
          profile_(usableKey(schema, kProfileKey, G_VARIANT_TYPE_STRING)),
          doubleClick_(usableKey(schema, kDoubleClickKey, G_VARIANT_TYPE_INT32)) {}
    ~GSettingsPointerSettings() override { g_object_unref(settings_); }
    GSettingsPointerSettings(const GSettingsPointerSettings&) = delete;
    GSettingsPointerSettings& operator=(const GSettingsPointerSettings&) = delete;

    std::string desktopName() const override { return "GNOME"; }

    bool available(PointerSetting setting) const override {
        switch (setting) {
            case PointerSetting::Precision:
                return profile_;
            case PointerSetting::MouseSpeed:
                return speed_;
            case PointerSetting::ScrollLines:
                return false;
            case PointerSetting::DoubleClick:
                return doubleClick_;
        }
        return false;
    }

    std::optional<bool> precision() override {
        if (!profile_) return std::nullopt;
        return profile() != kFlatProfile;
    }

    std::optional<int> mouseSpeed() override {
        if (!speed_) return std::nullopt;
        return speedForAccelSpeed(g_settings_get_double(settings_, kSpeedKey));
    }

    std::optional<int> scrollLines() override { return std::nullopt; }

    // A time of 0 or less is no time a double click could be made in.
    std::optional<int> doubleClickMs() override {
        if (!doubleClick_) return std::nullopt;
        const int ms = g_settings_get_int(settings_, kDoubleClickKey);
        if (ms <= 0) return std::nullopt;
        return ms;
    }

    // Precision on keeps whichever accelerating profile the user already has.
    bool setPrecision(bool on) override {
        if (!profile_) return true;
        std::string value = kFlatProfile;
        if (on) {
            value = profile();
            if (value == kFlatProfile) value = kDefaultProfile;
        }
        return written(g_settings_set_string(settings_, kProfileKey, value.c_str()));
    }

    // A speed that is the one GNOME's value already reads as leaves that value as it is, so
    // that writing back what was read changes nothing.
    bool setMouseSpeed(int speed) override {
        if (!speed_) return true;
        const double current = g_settings_get_double(settings_, kSpeedKey);
        return written(
            g_settings_set_double(settings_, kSpeedKey, accelSpeedToWrite(current, speed)));
    }

    bool setScrollLines(int) override { return true; }

    bool setDoubleClickMs(int ms) override {
        if (!doubleClick_) return true;
        return written(g_settings_set_int(settings_, kDoubleClickKey, ms));
    }

  private:
    std::string profile() {
        gchar* value = g_settings_get_string(settings_, kProfileKey);
        std::string result = value ? value : "";
        g_free(value);
        return result;
    }

    // Other programs see a change only once it has left this process.
    static bool written(gboolean ok) {
        if (!ok) return false;
        g_settings_sync();
        return true;
    }

    GSettings* settings_;
    const bool speed_;
    const bool profile_;
    const bool doubleClick_;
};

}  // namespace

std::unique_ptr<PointerSettings> makeGSettingsPointerSettings(GSettingsSchemaSource* source,
                                                              GSettingsBackend* backend) {
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeMouseSchema, TRUE);
    if (!schema) return nullptr;
    // A schema without a path of its own cannot be opened without one; the desktop's has one.
    std::unique_ptr<PointerSettings> settings;
    if (g_settings_schema_get_path(schema))
        settings = std::make_unique<GSettingsPointerSettings>(schema, backend);
    g_settings_schema_unref(schema);
    return settings;
}

}  // namespace rx
