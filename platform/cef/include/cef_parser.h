#pragma once

#include "include/cef_values.h"

// Parses JSON text; an invalid text gives an empty reference.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string, cef_json_parser_options_t options);
// Parses JSON text and reports why it failed.
CefRefPtr<CefValue> CefParseJSONAndReturnError(const CefString& json_string, cef_json_parser_options_t options,
    cef_errorcode_t& error_code_out, CefString& error_msg_out);
// Writes a value as JSON text: compact unless pretty printing is asked, keys in ascending byte order.
CefString CefWriteJSON(CefRefPtr<CefValue> node, cef_json_writer_options_t options);
