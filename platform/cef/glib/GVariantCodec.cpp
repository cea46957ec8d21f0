/*
 * Converts both ways by recursion over nested values: the value functions hand containers to the
 * dictionary and list helpers, which come back for each element. Elements inside containers are
 * boxed as "v", so mixed types fit in one array, and decoding peels that box off again. The
 * building side returns floating references that the enclosing container sinks; the reading side
 * owns the children it fetches and unrefs them. Message conversion adds a name in front of a list.
 */
#include "GVariantCodec.h"

namespace {

// A null dict gives an empty "a{sv}". The builder needs the explicit type because an empty array
// has no element to infer it from.
GVariant* fromDictionary(CefRefPtr<CefDictionaryValue> dict)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    CefDictionaryValue::KeyList keys;
    if (dict)
        dict->GetKeys(keys);
    // Adding with "v" sinks the floating child, so no unref follows; "s" copies the key, whose
    // temporary string dies with this statement.
    for (const CefString& key : keys)
        g_variant_builder_add(&builder, "{sv}", key.ToString().c_str(), GVariantCodec::fromValue(dict->GetValue(key)));
    return g_variant_builder_end(&builder);
}

} // namespace

GVariant* GVariantCodec::fromValue(CefRefPtr<CefValue> value)
{
    // A null pointer is treated as VTYPE_NULL and so reaches the default branch with the types not
    // listed.
    switch (value ? value->GetType() : VTYPE_NULL) {
    case VTYPE_BOOL:
        return g_variant_new_boolean(value->GetBool());
    case VTYPE_INT:
        return g_variant_new_int32(value->GetInt());
    case VTYPE_DOUBLE:
        return g_variant_new_double(value->GetDouble());
    case VTYPE_STRING:
        return g_variant_new_string(value->GetString().ToString().c_str());
    case VTYPE_BINARY: {
        CefRefPtr<CefBinaryValue> binary = value->GetBinary();
        // GLib copies the bytes, so the result does not depend on binary staying alive; a null
        // binary gives an empty "ay".
        return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, binary ? binary->GetRawData() : nullptr,
            binary ? binary->GetSize() : 0, sizeof(guchar));
    }
    case VTYPE_DICTIONARY:
        return fromDictionary(value->GetDictionary());
    case VTYPE_LIST:
        return fromList(value->GetList());
    default:
        // An empty maybe has no child, so its element type must be named.
        return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
    }
}

// The list [1, "a"] becomes [<1>, <'a'>]; a null list becomes an empty "av", keeping the message
// tuple's type fixed.
GVariant* GVariantCodec::fromList(CefRefPtr<CefListValue> list)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
    const size_t size = list ? list->GetSize() : 0;
    for (size_t i = 0; i < size; ++i)
        g_variant_builder_add(&builder, "v", fromValue(list->GetValue(i)));
    return g_variant_builder_end(&builder);
}

GVariant* GVariantCodec::fromMessage(CefRefPtr<CefProcessMessage> message)
{
    GVariant* items[]
        = { g_variant_new_string(message->GetName().ToString().c_str()), fromList(message->GetArgumentList()) };
    // The tuple sinks both floating items.
    return g_variant_new_tuple(items, 2);
}

CefRefPtr<CefValue> GVariantCodec::toValue(GVariant* variant)
{
    CefRefPtr<CefValue> value = CefValue::Create();
    if (!variant) {
        value->SetNull();
        return value;
    }
    if (g_variant_is_of_type(variant, G_VARIANT_TYPE_VARIANT)) {
        // Returns a reference of our own, hence the unref once the content is converted.
        GVariant* inner = g_variant_get_variant(variant);
        value = toValue(inner);
        g_variant_unref(inner);
    } else if (g_variant_is_of_type(variant, G_VARIANT_TYPE_BOOLEAN)) {
        value->SetBool(g_variant_get_boolean(variant));
    } else if (g_variant_is_of_type(variant, G_VARIANT_TYPE_INT32)) {
        value->SetInt(g_variant_get_int32(variant));
    } else if (g_variant_is_of_type(variant, G_VARIANT_TYPE_DOUBLE)) {
        value->SetDouble(g_variant_get_double(variant));
    } else if (g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING)) {
        value->SetString(g_variant_get_string(variant, nullptr));
    } else if (g_variant_is_of_type(variant, G_VARIANT_TYPE_BYTESTRING)) {
        gsize size = 0;
        const void* data = g_variant_get_fixed_array(variant, &size, sizeof(guchar));
        value->SetBinary(CefBinaryValue::Create(data, size));
    } else if (g_variant_is_of_type(variant, G_VARIANT_TYPE("a{sv}"))) {
        CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
        GVariantIter iter;
        g_variant_iter_init(&iter, variant);
        const char* key = nullptr;
        GVariant* item = nullptr;
        // "&s" borrows the key from the variant, but item is a new reference in each round, and
        // g_variant_iter_next leaves its release to the loop.
        while (g_variant_iter_next(&iter, "{&sv}", &key, &item)) {
            dict->SetValue(key, toValue(item));
            g_variant_unref(item);
        }
        value->SetDictionary(dict);
    } else if (CefRefPtr<CefListValue> list = toList(variant)) {
        // An empty "av" also arrives here, since toList returns null only for another type.
        value->SetList(list);
    } else {
        // The empty "mv" written for null ends here, as do types without a branch, such as int64.
        value->SetNull();
    }
    return value;
}

CefRefPtr<CefListValue> GVariantCodec::toList(GVariant* variant)
{
    if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("av")))
        return nullptr;
    CefRefPtr<CefListValue> list = CefListValue::Create();
    const gsize n = g_variant_n_children(variant);
    for (gsize i = 0; i < n; ++i) {
        // The child is still a boxed "v"; toValue unwraps it.
        GVariant* item = g_variant_get_child_value(variant, i);
        list->SetValue(i, toValue(item));
        g_variant_unref(item);
    }
    return list;
}

CefRefPtr<CefProcessMessage> GVariantCodec::toMessage(GVariant* variant)
{
    if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(sav)")))
        return nullptr;
    GVariant* name = g_variant_get_child_value(variant, 0);
    GVariant* args = g_variant_get_child_value(variant, 1);
    // The string belongs to name, so the message is created before name is released.
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(g_variant_get_string(name, nullptr));
    CefRefPtr<CefListValue> list = toList(args);
    CefRefPtr<CefListValue> target = message->GetArgumentList();
    for (size_t i = 0; list && i < list->GetSize(); ++i)
        target->SetValue(i, list->GetValue(i));
    g_variant_unref(name);
    g_variant_unref(args);
    return message;
}
