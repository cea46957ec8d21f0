#pragma once

#include <glib.h>
#include <string>

#include "include/cef_process_message.h"
#include "include/cef_values.h"

// Engine values as GVariants, for WebKit's user messages and the web process's initialization data. A list is
// "av", a dictionary "a{sv}", binary "ay", null an empty "mv"; a message is "(sav)" (name, arguments).
class GVariantCodec
{
public:
    // Floating references: hand them straight to a GLib call that sinks them.
    static GVariant* fromValue(CefRefPtr<CefValue> value);
    static GVariant* fromList(CefRefPtr<CefListValue> list);
    static GVariant* fromMessage(CefRefPtr<CefProcessMessage> message);

    static CefRefPtr<CefValue> toValue(GVariant* variant);
    // Null when the variant is not of the right type.
    static CefRefPtr<CefListValue> toList(GVariant* variant);
    static CefRefPtr<CefProcessMessage> toMessage(GVariant* variant);
};
