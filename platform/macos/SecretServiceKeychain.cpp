/*
 * Maps each store operation to one synchronous libsecret call, with service and account as the
 * lookup attributes under a shared schema. A GError means Failed, and an empty answer without one
 * means NotFound, so the error is examined before the result. Whatever libsecret returns is copied
 * into standard strings and released before the method returns.
 */
#include "SecretServiceKeychain.h"

#include <libsecret/secret.h>

namespace macos {

namespace {

// Generic-password items: the service names the application's use, the account the item.
const SecretSchema* itemSchema()
{
    // Built once, thread-safely, and kept for the life of the process, so the returned pointer
    // stays valid. The zeroed remainder of the attribute array marks its end.
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = "org.lumovenxo.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[1] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
        return s;
    }();
    return &schema;
}

// Moves a GError's message into error and frees it.
void take(GError* gerror, std::string& error, const char* fallback)
{
    // The message is copied before the GError that owns it is freed; the fallback covers a failure
    // that came without an error or a message.
    error = gerror && gerror->message ? gerror->message : fallback;
    if (gerror)
        g_error_free(gerror);
}

} // namespace

Keychain::Status SecretServiceKeychain::store(
    const std::string& service, const std::string& account, const std::string& data, std::string& error)
{
    GError* gerror = nullptr;
    // The label is what a person sees in a keyring viewer; lookups go by the attributes alone.
    const std::string label = service + " (" + account + ")";
    // The attributes are name and value pairs that must end with nullptr. Storing again with the
    // same pair replaces the item instead of adding a second.
    const gboolean ok = secret_password_store_sync(itemSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), data.c_str(),
        nullptr, &gerror, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (ok && !gerror)
        return Status::Ok;
    take(gerror, error, "the item could not be stored");
    return Status::Failed;
}

Keychain::Status SecretServiceKeychain::read(
    const std::string& service, const std::string& account, std::string& data, std::string& error)
{
    GError* gerror = nullptr;
    gchar* secret = secret_password_lookup_sync(
        itemSchema(), nullptr, &gerror, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (gerror) {
        if (secret)
            secret_password_free(secret);
        take(gerror, error, "the item could not be read");
        return Status::Failed;
    }
    // No secret and no error means that nothing matched.
    if (!secret)
        return Status::NotFound;
    // The returned text belongs to libsecret's caller, so it is copied first and then released
    // with secret_password_free, which also wipes it.
    data = secret;
    secret_password_free(secret);
    return Status::Ok;
}

Keychain::Status SecretServiceKeychain::remove(
    const std::string& service, const std::string& account, std::string& error)
{
    GError* gerror = nullptr;
    const gboolean removed = secret_password_clear_sync(
        itemSchema(), nullptr, &gerror, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (gerror) {
        take(gerror, error, "the item could not be removed");
        return Status::Failed;
    }
    // FALSE without an error means that no item matched.
    return removed ? Status::Ok : Status::NotFound;
}

Keychain::Status SecretServiceKeychain::accounts(
    const std::string& service, std::vector<std::string>& out, std::string& error)
{
    GError* gerror = nullptr;
    // Leaving out the account matches every item of the service, and SECRET_SEARCH_ALL is needed
    // because the default search returns a single match. Secrets are not requested, as only
    // attributes are read.
    GList* items = secret_password_search_sync(
        itemSchema(), SECRET_SEARCH_ALL, nullptr, &gerror, "service", service.c_str(), nullptr);
    if (gerror) {
        g_list_free_full(items, g_object_unref);
        take(gerror, error, "the items could not be listed");
        return Status::Failed;
    }
    out.clear();
    for (GList* l = items; l; l = l->next) {
        // The attribute table comes with a reference of its own, and the account text lives inside
        // it, so the text is copied before the unref.
        GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(l->data));
        const auto* account = static_cast<const gchar*>(g_hash_table_lookup(attributes, "account"));
        if (account)
            out.emplace_back(account);
        g_hash_table_unref(attributes);
    }
    // Frees the list and drops the reference held on each item; a null list is accepted.
    g_list_free_full(items, g_object_unref);
    return Status::Ok;
}

} // namespace macos
