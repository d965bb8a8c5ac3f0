/*
 * Copies chosen top-level parts of a profile file's JSON into a base profile, and finds the parts
 * in which two profiles differ. Both work on the JSON object that writeProfileFile makes:
 * takeProfileParts overwrites keys of the base's written object with those of the given text, then
 * reads the merged text with readProfileFile, so every refusal of import applies to the result.
 * changedProfileParts writes both profiles and compares them key by key, counting "sensor-type" as
 * part of "dpi".
 */
#include "profiles/profile_parts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace rx {

namespace {

constexpr const char* kParts[] = {"report-rate", "mode",    "dpi",      "buttons",
                                  "lighting",    "pointer", "captions", "macros"};
const QString kSensorType = QStringLiteral("sensor-type");

// Checks the size before parsing, so text over kMaxProfileFileBytes is never parsed; a parse error
// reports Qt's message and the character offset.
std::optional<QJsonObject> objectOf(const QByteArray& text, std::string& error) {
    if (text.size() > kMaxProfileFileBytes) {
        error = "the profile given is larger than a profile file can be (" +
                std::to_string(kMaxProfileFileBytes / (1024 * 1024)) + " MiB)";
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = "the profile given is not JSON: " + parse.errorString().toStdString() +
                " at character " + std::to_string(parse.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        error = "the profile given is not a JSON object";
        return std::nullopt;
    }
    return doc.object();
}

}  // namespace

QStringList profileParts() {
    QStringList parts;
    for (const char* part : kParts) parts << QLatin1String(part);
    return parts;
}

std::optional<ProfileFile> takeProfileParts(const ProfileFile& base, const QByteArray& given,
                                            const QStringList& parts, std::string& error) {
    const std::optional<QJsonObject> from = objectOf(given, error);
    if (!from) return std::nullopt;
    // With no parts named, the given text must be a whole profile file on its own; objectOf has
    // still run, so oversize or non-JSON text is refused with its own message.
    if (parts.isEmpty()) return readProfileFile(given, "the profile given", error);
    const QStringList known = profileParts();
    QJsonObject merged = QJsonDocument::fromJson(writeProfileFile(base)).object();
    for (const QString& part : parts) {
        // The unknown name is cut to 64 characters in the message.
        if (!known.contains(part)) {
            error = "there is no part '" + part.left(64).toStdString() +
                    "' of a profile; the parts are " + known.join(", ").toStdString();
            return std::nullopt;
        }
        if (!from->contains(part)) {
            error = "the profile given has no '" + part.toStdString() + "'";
            return std::nullopt;
        }
        merged[part] = from->value(part);
        // The sensor type travels only with "dpi", and only when the given text has it; otherwise
        // the base's sensor type stays.
        if (part == QLatin1String("dpi") && from->contains(kSensorType))
            merged[kSensorType] = from->value(kSensorType);
    }
    return readProfileFile(QJsonDocument(merged).toJson(), "the profile given", error);
}

std::optional<QStringList> changedProfileParts(const ProfileFile& before,
                                               const ProfileFile& after) {
    const QJsonObject a = QJsonDocument::fromJson(writeProfileFile(before)).object();
    const QJsonObject b = QJsonDocument::fromJson(writeProfileFile(after)).object();
    const QStringList known = profileParts();
    QStringList changed;
    QStringList keys = a.keys();
    for (const QString& key : b.keys())
        if (!keys.contains(key)) keys << key;
    for (const QString& key : keys) {
        // A key present on one side only compares against an undefined value, so it counts as a
        // difference.
        if (a.value(key) == b.value(key)) continue;
        if (key == kSensorType) {
            if (!changed.contains(QLatin1String("dpi"))) changed << QStringLiteral("dpi");
            continue;
        }
        // Any other differing key is none of the parts, so no list of parts can describe the
        // change.
        if (!known.contains(key)) return std::nullopt;
        if (!changed.contains(key)) changed << key;
    }
    // In the file's order, whatever order the keys came in.
    QStringList ordered;
    for (const QString& part : known)
        if (changed.contains(part)) ordered << part;
    return ordered;
}

}  // namespace rx
