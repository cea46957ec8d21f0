/*
 * Implements the typed value tree that process messages carry: single values, byte blocks,
 * dictionaries and lists. Dictionaries and lists hold CefValue objects, and their typed getters
 * and setters go through GetValue and slot to the matching method of CefValue. Getters hand out
 * the stored objects themselves, so a change made through one is seen by the other holders; Copy
 * is the way to an independent tree. Reading a missing key or a bad index gives a default instead
 * of an error.
 */
#include "include/cef_process_message.h"
#include "include/cef_values.h"

#include <cstring>

// --- CefValue

CefRefPtr<CefValue> CefValue::Create()
{
    return new CefValue();
}

// Clears the payload fields, so at most the one that fits type_ is set afterwards. GetBinary,
// GetDictionary and GetList rely on this: they return null for another type without checking it.
void CefValue::reset(CefValueType type)
{
    type_ = type;
    bool_ = false;
    int_ = 0;
    double_ = 0;
    string_.clear();
    binary_ = nullptr;
    dictionary_ = nullptr;
    list_ = nullptr;
}

bool CefValue::IsEqual(CefRefPtr<CefValue> that) const
{
    // Types must match first: int 1 and double 1.0 are not equal.
    if (!that || that->type_ != type_)
        return false;
    switch (type_) {
    case VTYPE_INVALID:
    case VTYPE_NULL:
        return true;
    case VTYPE_BOOL:
        return bool_ == that->bool_;
    case VTYPE_INT:
        return int_ == that->int_;
    case VTYPE_DOUBLE:
        // Plain comparison, so a NaN is not equal even to itself.
        return double_ == that->double_;
    case VTYPE_STRING:
        return string_ == that->string_;
    case VTYPE_BINARY:
        // The setters refuse null, so a value of these three types has an object to call.
        return binary_->IsEqual(that->binary_);
    case VTYPE_DICTIONARY:
        return dictionary_->IsEqual(that->dictionary_);
    case VTYPE_LIST:
        return list_->IsEqual(that->list_);
    }
    return false;
}

CefRefPtr<CefValue> CefValue::Copy() const
{
    CefRefPtr<CefValue> copy = Create();
    copy->type_ = type_;
    copy->bool_ = bool_;
    copy->int_ = int_;
    copy->double_ = double_;
    copy->string_ = string_;
    if (binary_)
        copy->binary_ = binary_->Copy();
    // Passes false so that empty nested containers survive the copy.
    if (dictionary_)
        copy->dictionary_ = dictionary_->Copy(false);
    if (list_)
        copy->list_ = list_->Copy();
    return copy;
}

bool CefValue::GetBool() const
{
    return type_ == VTYPE_BOOL && bool_;
}

int CefValue::GetInt() const
{
    return type_ == VTYPE_INT ? int_ : 0;
}

double CefValue::GetDouble() const
{
    // An int widens to double, but GetInt does not narrow a double: 3 reads as 3.0 here, while 3.5
    // reads as 0 there.
    if (type_ == VTYPE_DOUBLE)
        return double_;
    return type_ == VTYPE_INT ? int_ : 0.0;
}

CefString CefValue::GetString() const
{
    return type_ == VTYPE_STRING ? CefString(string_) : CefString();
}

CefRefPtr<CefBinaryValue> CefValue::GetBinary() const
{
    return binary_;
}

CefRefPtr<CefDictionaryValue> CefValue::GetDictionary() const
{
    return dictionary_;
}

CefRefPtr<CefListValue> CefValue::GetList() const
{
    return list_;
}

bool CefValue::SetNull()
{
    reset(VTYPE_NULL);
    return true;
}

bool CefValue::SetBool(bool value)
{
    reset(VTYPE_BOOL);
    bool_ = value;
    return true;
}

bool CefValue::SetInt(int value)
{
    reset(VTYPE_INT);
    int_ = value;
    return true;
}

bool CefValue::SetDouble(double value)
{
    reset(VTYPE_DOUBLE);
    double_ = value;
    return true;
}

bool CefValue::SetString(const CefString& value)
{
    reset(VTYPE_STRING);
    string_ = value.ToString();
    return true;
}

bool CefValue::SetBinary(CefRefPtr<CefBinaryValue> value)
{
    // Tested before reset, so a refused null leaves the old type and content in place. The
    // by-value parameter holds its own reference, so passing the current binary back in survives
    // the reset.
    if (!value)
        return false;
    reset(VTYPE_BINARY);
    binary_ = value;
    return true;
}

bool CefValue::SetDictionary(CefRefPtr<CefDictionaryValue> value)
{
    if (!value)
        return false;
    reset(VTYPE_DICTIONARY);
    dictionary_ = value;
    return true;
}

bool CefValue::SetList(CefRefPtr<CefListValue> value)
{
    if (!value)
        return false;
    reset(VTYPE_LIST);
    list_ = value;
    return true;
}

// --- CefBinaryValue

CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size)
{
    CefRefPtr<CefBinaryValue> value = new CefBinaryValue();
    // Null data or a zero size gives an empty value, not a null pointer; otherwise the bytes are
    // copied and the caller may free its buffer.
    if (data && data_size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        value->data_.assign(bytes, bytes + data_size);
    }
    return value;
}

size_t CefBinaryValue::GetData(void* buffer, size_t buffer_size, size_t data_offset) const
{
    if (!buffer || data_offset >= data_.size())
        return 0;
    // Clips to what is left: with 10 bytes stored, offset 8 and a buffer of 4, two bytes are
    // copied and 2 is returned. The test above keeps the subtraction from wrapping.
    const size_t n = std::min(buffer_size, data_.size() - data_offset);
    std::memcpy(buffer, data_.data() + data_offset, n);
    return n;
}

// --- CefDictionaryValue

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create()
{
    return new CefDictionaryValue();
}

bool CefDictionaryValue::IsEqual(CefRefPtr<CefDictionaryValue> that) const
{
    if (!that || that->entries_.size() != entries_.size())
        return false;
    auto b = that->entries_.cbegin();
    // Walks both in step, which needs equal dictionaries to iterate in the same key order. The
    // size test above keeps b from running past its end.
    for (auto a = entries_.cbegin(); a != entries_.cend(); ++a, ++b) {
        if (a->first != b->first || !a->second->IsEqual(b->second))
            return false;
    }
    return true;
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Copy(bool exclude_empty_children) const
{
    CefRefPtr<CefDictionaryValue> copy = Create();
    for (const auto& [key, value] : entries_) {
        // Looks at direct children only, because value->Copy() copies nested dictionaries with
        // false: {a: {b: {}}} keeps both a and b, while {a: {}} becomes {}.
        if (exclude_empty_children) {
            if (value->GetType() == VTYPE_DICTIONARY && value->GetDictionary()->GetSize() == 0)
                continue;
            if (value->GetType() == VTYPE_LIST && value->GetList()->GetSize() == 0)
                continue;
        }
        copy->entries_[key] = value->Copy();
    }
    return copy;
}

bool CefDictionaryValue::Clear()
{
    entries_.clear();
    return true;
}

bool CefDictionaryValue::HasKey(const CefString& key) const
{
    return entries_.count(key.ToString()) > 0;
}

bool CefDictionaryValue::GetKeys(KeyList& keys) const
{
    // Appends, so keys the caller already had in the list stay.
    for (const auto& entry : entries_)
        keys.push_back(entry.first);
    return true;
}

bool CefDictionaryValue::Remove(const CefString& key)
{
    return entries_.erase(key.ToString()) > 0;
}

CefValueType CefDictionaryValue::GetType(const CefString& key) const
{
    auto it = entries_.find(key.ToString());
    // VTYPE_INVALID can also come from a stored value of that type; HasKey tells the two cases
    // apart.
    return it == entries_.end() ? VTYPE_INVALID : it->second->GetType();
}

CefRefPtr<CefValue> CefDictionaryValue::GetValue(const CefString& key) const
{
    auto it = entries_.find(key.ToString());
    // Returns the stored object, so setting it changes the dictionary entry as well.
    return it == entries_.end() ? nullptr : it->second;
}

bool CefDictionaryValue::GetBool(const CefString& key) const
{
    auto v = GetValue(key);
    return v && v->GetBool();
}

int CefDictionaryValue::GetInt(const CefString& key) const
{
    auto v = GetValue(key);
    return v ? v->GetInt() : 0;
}

double CefDictionaryValue::GetDouble(const CefString& key) const
{
    auto v = GetValue(key);
    return v ? v->GetDouble() : 0.0;
}

CefString CefDictionaryValue::GetString(const CefString& key) const
{
    auto v = GetValue(key);
    return v ? v->GetString() : CefString();
}

CefRefPtr<CefBinaryValue> CefDictionaryValue::GetBinary(const CefString& key) const
{
    auto v = GetValue(key);
    return v ? v->GetBinary() : nullptr;
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::GetDictionary(const CefString& key) const
{
    auto v = GetValue(key);
    return v ? v->GetDictionary() : nullptr;
}

CefRefPtr<CefListValue> CefDictionaryValue::GetList(const CefString& key) const
{
    auto v = GetValue(key);
    return v ? v->GetList() : nullptr;
}

// Puts a new value under the key instead of changing the old one, so whoever got the old object
// from GetValue keeps its content. The caller must then give the returned value its type.
CefRefPtr<CefValue> CefDictionaryValue::slot(const CefString& key)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    entries_[key.ToString()] = v;
    return v;
}

bool CefDictionaryValue::SetValue(const CefString& key, CefRefPtr<CefValue> value)
{
    if (!value)
        return false;
    // Stores the caller's object without copying it; one value can sit under several keys and
    // change in all of them.
    entries_[key.ToString()] = value;
    return true;
}

bool CefDictionaryValue::SetNull(const CefString& key)
{
    return slot(key)->SetNull();
}

bool CefDictionaryValue::SetBool(const CefString& key, bool value)
{
    return slot(key)->SetBool(value);
}

bool CefDictionaryValue::SetInt(const CefString& key, int value)
{
    return slot(key)->SetInt(value);
}

bool CefDictionaryValue::SetDouble(const CefString& key, double value)
{
    return slot(key)->SetDouble(value);
}

bool CefDictionaryValue::SetString(const CefString& key, const CefString& value)
{
    return slot(key)->SetString(value);
}

bool CefDictionaryValue::SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value)
{
    // The null test comes first because slot would already have replaced the existing entry.
    return value && slot(key)->SetBinary(value);
}

bool CefDictionaryValue::SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value)
{
    return value && slot(key)->SetDictionary(value);
}

bool CefDictionaryValue::SetList(const CefString& key, CefRefPtr<CefListValue> value)
{
    return value && slot(key)->SetList(value);
}

// --- CefListValue

CefRefPtr<CefListValue> CefListValue::Create()
{
    return new CefListValue();
}

bool CefListValue::IsEqual(CefRefPtr<CefListValue> that) const
{
    if (!that || that->entries_.size() != entries_.size())
        return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->IsEqual(that->entries_[i]))
            return false;
    }
    return true;
}

CefRefPtr<CefListValue> CefListValue::Copy() const
{
    CefRefPtr<CefListValue> copy = Create();
    for (const auto& value : entries_)
        copy->entries_.push_back(value->Copy());
    return copy;
}

bool CefListValue::SetSize(size_t size)
{
    // Fills new places with null values, since IsEqual and Copy call through each entry without a
    // test. After the loop, resize can only shorten the list.
    while (entries_.size() < size) {
        CefRefPtr<CefValue> v = CefValue::Create();
        v->SetNull();
        entries_.push_back(v);
    }
    entries_.resize(size);
    return true;
}

bool CefListValue::Clear()
{
    entries_.clear();
    return true;
}

bool CefListValue::Remove(size_t index)
{
    if (index >= entries_.size())
        return false;
    // Later items move down by one, so their indexes change.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

CefValueType CefListValue::GetType(size_t index) const
{
    return index < entries_.size() ? entries_[index]->GetType() : VTYPE_INVALID;
}

CefRefPtr<CefValue> CefListValue::GetValue(size_t index) const
{
    // Null for an index past the end, which the typed getters below turn into false, 0, empty text
    // or a null pointer.
    return index < entries_.size() ? entries_[index] : nullptr;
}

bool CefListValue::GetBool(size_t index) const
{
    auto v = GetValue(index);
    return v && v->GetBool();
}

int CefListValue::GetInt(size_t index) const
{
    auto v = GetValue(index);
    return v ? v->GetInt() : 0;
}

double CefListValue::GetDouble(size_t index) const
{
    auto v = GetValue(index);
    return v ? v->GetDouble() : 0.0;
}

CefString CefListValue::GetString(size_t index) const
{
    auto v = GetValue(index);
    return v ? v->GetString() : CefString();
}

CefRefPtr<CefBinaryValue> CefListValue::GetBinary(size_t index) const
{
    auto v = GetValue(index);
    return v ? v->GetBinary() : nullptr;
}

CefRefPtr<CefDictionaryValue> CefListValue::GetDictionary(size_t index) const
{
    auto v = GetValue(index);
    return v ? v->GetDictionary() : nullptr;
}

CefRefPtr<CefListValue> CefListValue::GetList(size_t index) const
{
    auto v = GetValue(index);
    return v ? v->GetList() : nullptr;
}

CefRefPtr<CefValue> CefListValue::slot(size_t index)
{
    // Writing past the end grows the list: with 2 items, index 4 first makes it 5 long, places 2
    // and 3 being null values.
    if (index >= entries_.size())
        SetSize(index + 1);
    CefRefPtr<CefValue> v = CefValue::Create();
    entries_[index] = v;
    return v;
}

bool CefListValue::SetValue(size_t index, CefRefPtr<CefValue> value)
{
    if (!value)
        return false;
    if (index >= entries_.size())
        SetSize(index + 1);
    entries_[index] = value;
    return true;
}

bool CefListValue::SetNull(size_t index)
{
    return slot(index)->SetNull();
}

bool CefListValue::SetBool(size_t index, bool value)
{
    return slot(index)->SetBool(value);
}

bool CefListValue::SetInt(size_t index, int value)
{
    return slot(index)->SetInt(value);
}

bool CefListValue::SetDouble(size_t index, double value)
{
    return slot(index)->SetDouble(value);
}

bool CefListValue::SetString(size_t index, const CefString& value)
{
    return slot(index)->SetString(value);
}

bool CefListValue::SetBinary(size_t index, CefRefPtr<CefBinaryValue> value)
{
    // A null argument is refused before slot can grow the list or replace an item.
    return value && slot(index)->SetBinary(value);
}

bool CefListValue::SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value)
{
    return value && slot(index)->SetDictionary(value);
}

bool CefListValue::SetList(size_t index, CefRefPtr<CefListValue> value)
{
    return value && slot(index)->SetList(value);
}

// --- CefProcessMessage

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name)
{
    return new CefProcessMessage(name);
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Copy() const
{
    CefRefPtr<CefProcessMessage> copy = Create(name_);
    // Deep copy, so the arguments of one message can change without touching the other.
    copy->arguments_ = arguments_->Copy();
    return copy;
}
