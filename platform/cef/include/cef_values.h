/*
 * Models JSON-like data as a tree of counted objects. CefValue is the common node: a type tag says
 * which of its fields counts, and the dictionary and list classes store such nodes by key or by
 * index. Both containers offer typed getters and setters, so callers rarely need to handle a node
 * themselves. Bytes live in a separate class without setters. None of the classes has a lock.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "include/cef_base.h"

// Declared ahead because the types refer to each other: CefValue keeps references to these
// classes, and the two containers keep references to CefValue.
class CefBinaryValue;
class CefDictionaryValue;
class CefListValue;

// One value of any of the engine's value types. Not thread-safe: one thread changes a value at a time.
class CefValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefValue> Create();

    // These answers are constant: no state of the object makes it invalid, owned or read-only, so
    // code that tests them first takes the same path each time.
    bool IsValid() const { return true; }
    bool IsOwned() const { return false; }
    bool IsReadOnly() const { return false; }
    // Compares identity, not content: two separate values that both hold 5 are not the same. An
    // empty reference gives false.
    bool IsSame(CefRefPtr<CefValue> that) const { return that.get() == this; }
    bool IsEqual(CefRefPtr<CefValue> that) const;
    CefRefPtr<CefValue> Copy() const;

    // Read this before a typed getter when 0, false or empty text is also a legitimate value.
    CefValueType GetType() const { return type_; }
    bool GetBool() const;
    int GetInt() const;
    double GetDouble() const;
    CefString GetString() const;
    CefRefPtr<CefBinaryValue> GetBinary() const;
    CefRefPtr<CefDictionaryValue> GetDictionary() const;
    CefRefPtr<CefListValue> GetList() const;

    bool SetNull();
    bool SetBool(bool value);
    bool SetInt(int value);
    bool SetDouble(double value);
    bool SetString(const CefString& value);
    bool SetBinary(CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(CefRefPtr<CefDictionaryValue> value);
    bool SetList(CefRefPtr<CefListValue> value);

private:
    CefValue() = default;
    void reset(CefValueType type);

    // A new value starts as invalid, which is a different state from the null type that SetNull
    // stands for.
    CefValueType type_ = VTYPE_INVALID;
    bool bool_ = false;
    int int_ = 0;
    double double_ = 0;
    std::string string_;
    // Counted references: a container that came to hold itself through such a chain would keep its
    // own count above zero and never be freed.
    CefRefPtr<CefBinaryValue> binary_;
    CefRefPtr<CefDictionaryValue> dictionary_;
    CefRefPtr<CefListValue> list_;

    IMPLEMENT_REFCOUNTING(CefValue);
};

// An immutable copy of bytes.
class CefBinaryValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefBinaryValue> Create(const void* data, size_t data_size);

    bool IsValid() const { return true; }
    bool IsOwned() const { return false; }
    bool IsSame(CefRefPtr<CefBinaryValue> that) const { return that.get() == this; }
    // Equal means same length and same bytes: {1, 2} differs from {1, 2, 0}. An empty reference is
    // equal to nothing.
    bool IsEqual(CefRefPtr<CefBinaryValue> that) const { return that && that->data_ == data_; }
    // Makes a second object with its own bytes, so the copy passes IsEqual but not IsSame. For
    // empty data the pointer passed to Create may be null, together with a size of 0.
    CefRefPtr<CefBinaryValue> Copy() const { return Create(data_.data(), data_.size()); }
    size_t GetSize() const { return data_.size(); }
    // The pointer belongs to this object: keep a reference for as long as it is read. It may be
    // null when the size is 0.
    const void* GetRawData() const { return data_.data(); }
    // Copies at most buffer_size bytes from data_offset on; returns the number copied.
    size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) const;

private:
    CefBinaryValue() = default;
    std::vector<unsigned char> data_;
    IMPLEMENT_REFCOUNTING(CefBinaryValue);
};

// Entries under text keys, kept in ascending byte order of the keys. Missing entries read as 0, false or "".
class CefDictionaryValue : public CefBaseRefCounted
{
public:
    typedef std::vector<CefString> KeyList;

    static CefRefPtr<CefDictionaryValue> Create();

    bool IsValid() const { return true; }
    bool IsOwned() const { return false; }
    bool IsReadOnly() const { return false; }
    bool IsSame(CefRefPtr<CefDictionaryValue> that) const { return that.get() == this; }
    bool IsEqual(CefRefPtr<CefDictionaryValue> that) const;
    CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) const;

    size_t GetSize() const { return entries_.size(); }
    bool Clear();
    // Tells a missing key from a stored 0, false or "", which the typed getters report alike.
    bool HasKey(const CefString& key) const;
    bool GetKeys(KeyList& keys) const;
    bool Remove(const CefString& key);

    CefValueType GetType(const CefString& key) const;
    CefRefPtr<CefValue> GetValue(const CefString& key) const;
    bool GetBool(const CefString& key) const;
    int GetInt(const CefString& key) const;
    double GetDouble(const CefString& key) const;
    CefString GetString(const CefString& key) const;
    CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) const;
    CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) const;
    CefRefPtr<CefListValue> GetList(const CefString& key) const;

    bool SetValue(const CefString& key, CefRefPtr<CefValue> value);
    bool SetNull(const CefString& key);
    bool SetBool(const CefString& key, bool value);
    bool SetInt(const CefString& key, int value);
    bool SetDouble(const CefString& key, double value);
    bool SetString(const CefString& key, const CefString& value);
    bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value);
    bool SetList(const CefString& key, CefRefPtr<CefListValue> value);

private:
    CefDictionaryValue() = default;
    CefRefPtr<CefValue> slot(const CefString& key);

    // The map's own ordering gives the byte order of the keys: "10" comes before "9", and "B" (66)
    // before "a" (97).
    std::map<std::string, CefRefPtr<CefValue>> entries_;
    IMPLEMENT_REFCOUNTING(CefDictionaryValue);
};

// Values by index; setting past the end grows the list with null values. Missing entries read as 0, false or "".
class CefListValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefListValue> Create();

    bool IsValid() const { return true; }
    bool IsOwned() const { return false; }
    bool IsReadOnly() const { return false; }
    bool IsSame(CefRefPtr<CefListValue> that) const { return that.get() == this; }
    bool IsEqual(CefRefPtr<CefListValue> that) const;
    CefRefPtr<CefListValue> Copy() const;

    bool SetSize(size_t size);
    size_t GetSize() const { return entries_.size(); }
    bool Clear();
    bool Remove(size_t index);

    CefValueType GetType(size_t index) const;
    CefRefPtr<CefValue> GetValue(size_t index) const;
    bool GetBool(size_t index) const;
    int GetInt(size_t index) const;
    double GetDouble(size_t index) const;
    CefString GetString(size_t index) const;
    CefRefPtr<CefBinaryValue> GetBinary(size_t index) const;
    CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) const;
    CefRefPtr<CefListValue> GetList(size_t index) const;

    // With 2 entries, setting index 5 gives a list of 6, where 2 to 4 are null. A very large index
    // therefore costs memory for the whole gap.
    bool SetValue(size_t index, CefRefPtr<CefValue> value);
    bool SetNull(size_t index);
    bool SetBool(size_t index, bool value);
    bool SetInt(size_t index, int value);
    bool SetDouble(size_t index, double value);
    bool SetString(size_t index, const CefString& value);
    bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value);
    bool SetList(size_t index, CefRefPtr<CefListValue> value);

private:
    CefListValue() = default;
    CefRefPtr<CefValue> slot(size_t index);

    // Indexes run from 0 to GetSize() - 1 without holes.
    std::vector<CefRefPtr<CefValue>> entries_;
    IMPLEMENT_REFCOUNTING(CefListValue);
};
