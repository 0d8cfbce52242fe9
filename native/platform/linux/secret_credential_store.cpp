/*
 * Keeps one secret string in the desktop's secret store through blocking libsecret calls, and
 * separately tells whether such a store exists. Reading, writing and removing use the same schema
 * and attribute pair, so they all address the same item. Each call collects a GError, which is
 * sorted into unreachable or other and returned as the failure text. The presence check uses none
 * of this and asks the session bus directly.
 */
#include "platform/linux/secret_credential_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "platform/linux/gobject_ptr.h"

namespace tavlo {

namespace {

constexpr const char* kService = "ai.tavlo.desktop";
constexpr const char* kAccount = "oauth-tokens";
constexpr const char* kLabel = "Tavlo sign-in";

const SecretSchema* token_schema() {
    // SECRET_SCHEMA_NONE makes libsecret match the schema name as well as the attributes, so
    // changing the name, kService or kAccount leaves an item already stored unfindable.
    static const SecretSchema schema = {
        "ai.tavlo.desktop.Tokens",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

using platform::GErrorPtr;

// secret_password_free also wipes the memory before releasing it, which a plain g_free would not
// do.
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

// No bus, no Secret Service, a locked or missing collection: the store cannot be reached. Anything
// else is the store's own failure.
SecureStorageFailure classify(const GError* error) {
    // Error codes are numbered per domain, so the domain has to be compared before a code means
    // anything.
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return SecureStorageFailure::Unreachable;
    if (error->domain == SECRET_ERROR &&
        (error->code == SECRET_ERROR_IS_LOCKED || error->code == SECRET_ERROR_NO_SUCH_OBJECT))
        return SecureStorageFailure::Unreachable;
    return SecureStorageFailure::Other;
}

Error describe(const GErrorPtr& error) {
    return fail(describe_secure_storage_failure(classify(error.get()), error->message ? error->message : ""));
}

}  // namespace

Result<std::optional<std::string>> SecretCredentialStore::read() {
    GError* raw_error = nullptr;
    PasswordPtr password(secret_password_lookup_sync(token_schema(), nullptr, &raw_error, "service", kService,
                                                     "account", kAccount, nullptr));
    GErrorPtr error(raw_error);
    if (error)
        return describe(error);
    // Null without an error means no item matched: a success holding an empty optional, which
    // callers can tell apart from a failure.
    if (!password)
        return std::optional<std::string>{};
    return std::optional<std::string>{std::string(password.get())};
}

Result<void> SecretCredentialStore::write(const std::string& secret) {
    GError* raw_error = nullptr;
    // An item with the same attributes in the collection is replaced, so repeated writes do not
    // pile up.
    gboolean stored = secret_password_store_sync(token_schema(), SECRET_COLLECTION_DEFAULT, kLabel, secret.c_str(),
                                                 nullptr, &raw_error, "service", kService, "account", kAccount,
                                                 nullptr);
    GErrorPtr error(raw_error);
    if (error)
        return describe(error);
    if (!stored)
        return fail(describe_secure_storage_failure(SecureStorageFailure::Other, "the item was not stored"));
    return {};
}

Result<void> SecretCredentialStore::remove() {
    GError* raw_error = nullptr;
    // FALSE without an error means there was nothing to delete, which is not a failure.
    secret_password_clear_sync(token_schema(), nullptr, &raw_error, "service", kService, "account", kAccount,
                               nullptr);
    GErrorPtr error(raw_error);
    if (error)
        return describe(error);
    return {};
}

namespace {

constexpr const char* kSecretServiceName = "org.freedesktop.secrets";

// One call to the bus itself; its answer, or nullptr when the call failed.
GVariant* ask_bus(GDBusConnection* bus, const char* method, GVariant* parameters) {
    // Waits at most 5000 ms. The caller owns the returned reply and must unref it.
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

}  // namespace

bool secret_service_absent() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return true;
    bool present = false;
    if (GVariant* owned = ask_bus(bus, "NameHasOwner", g_variant_new("(s)", kSecretServiceName))) {
        gboolean has_owner = FALSE;
        g_variant_get(owned, "(b)", &has_owner);
        present = has_owner;
        g_variant_unref(owned);
    }
    // No owner, or no answer to the first question, leads here. A service that is installed but
    // not yet started has no owner but is listed as activatable, so the function returns false for
    // it.
    if (!present) {
        if (GVariant* names = ask_bus(bus, "ListActivatableNames", nullptr)) {
            GVariantIter* iter = nullptr;
            // The "&s" format borrows the string from the reply, so name must not be used once the
            // reply is released.
            const char* name = nullptr;
            g_variant_get(names, "(as)", &iter);
            while (!present && g_variant_iter_next(iter, "&s", &name))
                present = g_strcmp0(name, kSecretServiceName) == 0;
            g_variant_iter_free(iter);
            g_variant_unref(names);
        } else {
            present = true;  // the bus did not answer: do not guess that nothing is there
        }
    }
    g_object_unref(bus);
    return !present;
}

}  // namespace tavlo
