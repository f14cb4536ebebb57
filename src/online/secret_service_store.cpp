/*
 * Keeps one secret per account in the desktop keyring through libsecret's blocking calls, finding
 * items by the service and account attributes. Reading opens a session, searches with those
 * attributes and copies out the first secret that was loaded; storing and removing use libsecret's
 * one-call password functions. Each GLib or libsecret object the code receives goes straight into
 * a unique_ptr with a matching deleter, so early returns release it.
 */
#include "online/secret_service_store.h"

#include <memory>

#include <libsecret/secret.h>

namespace vantrel::online {
namespace {

// Matched by attributes only, so that items made by other Secret Service
// clients with the same service and account (secret-tool) count as well.
const SecretSchema kSchema = {
    "app.vantrel.StockCredential",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHolder = std::unique_ptr<GError, GErrorFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// The search result owns both the list nodes and a reference to each item, so freeing the nodes
// alone would leak the items.
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// The message is copied into the Error, so the GError may be freed once this returns.
Error secret_service_error(GError* error, const char* fallback) {
    return Error(error && error->message ? error->message : fallback);
}

}  // namespace

Result<std::optional<std::string>> SecretServiceStore::read(const std::string& account) {
    GError* raw_error = nullptr;
    std::unique_ptr<SecretService, ObjectUnref> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw_error));
    ErrorHolder error(raw_error);
    if (!service) return secret_service_error(error.get(), "无法连接系统钥匙串");

    std::unique_ptr<GHashTable, HashTableUnref> attributes(
        secret_attributes_build(&kSchema, "service", service_.c_str(), "account", account.c_str(), nullptr));
    // No SECRET_SEARCH_UNLOCK: a read never brings up a prompt.
    std::unique_ptr<GList, ItemListFree> items(
        secret_service_search_sync(service.get(), &kSchema, attributes.get(),
                                   static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                   nullptr, &raw_error));
    // raw_error can be reused because it is still null after a successful connection. The error
    // has to be looked at before the list: an empty GList is a null pointer too, so null alone
    // does not tell "no match" from a failed search.
    error.reset(raw_error);
    if (error) return secret_service_error(error.get(), "无法读取系统钥匙串");
    if (!items) return std::optional<std::string>();

    // With several matching items the first one whose secret was loaded wins, and locked ones
    // before it are passed over.
    for (GList* entry = items.get(); entry; entry = entry->next) {
        std::unique_ptr<SecretValue, SecretValueUnref> value(secret_item_get_secret(SECRET_ITEM(entry->data)));
        if (!value) continue;  // locked: its secret was not loaded
        gsize length = 0;
        // The bytes belong to value, so they are copied by length before it is released.
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::optional<std::string>(std::string(bytes, length));
    }
    // Reached only when items matched but none gave a secret, which keeps "locked" apart from the
    // empty optional for "not stored".
    return Error("系统钥匙串中的登录凭据已锁定");
}

// An item that already has the same attributes is updated, so storing twice for an account
// replaces the secret.
Result<void> SecretServiceStore::store(const std::string& account, const std::string& secret) {
    const std::string label = "Vantrel " + account;
    GError* raw_error = nullptr;
    const gboolean stored =
        secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                   &raw_error, "service", service_.c_str(), "account", account.c_str(), nullptr);
    ErrorHolder error(raw_error);
    if (!stored) return secret_service_error(error.get(), "无法保存系统钥匙串中的登录凭据");
    return ok();
}

Result<bool> SecretServiceStore::remove(const std::string& account) {
    GError* raw_error = nullptr;
    const gboolean removed = secret_password_clear_sync(&kSchema, nullptr, &raw_error, "service", service_.c_str(),
                                                        "account", account.c_str(), nullptr);
    ErrorHolder error(raw_error);
    // The error decides, not the returned flag: FALSE without an error means that nothing matched
    // and becomes a successful false.
    if (error) return secret_service_error(error.get(), "无法移除系统钥匙串中的登录凭据");
    return removed != FALSE;
}

}  // namespace vantrel::online
