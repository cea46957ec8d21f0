#pragma once

// The bare engines under the two backends, for the raw costs the engine layer's figures are set against.
class RawEngines
{
public:
    // Nanoseconds per call of a bare native function with three arguments from a script loop of n calls.
    static double qjsNativeCallNs(int n);
    // JavaScriptCore through its typed GLib API, and through its C API (the engine's own floor).
    static double jscNativeCallNs(int n);
    static double jscCNativeCallNs(int n);
    // Nanoseconds per ArrayBuffer of bytes bytes made from native bytes through JavaScriptCore's C API and handed to a
    // page function, over n: the way open to a web process (the engine's own ArrayBuffer constructor makes a
    // zero-filled buffer of its heap, the bytes are copied in), and over a copy of our own (no zero fill, but the
    // memory lies outside the engine's heap).
    static double jscCArrayBufferNs(int bytes, int n);
    static double jscCArrayBufferOverOwnCopyNs(int bytes, int n);
    // Nanoseconds per bare copy of bytes bytes, over n copies.
    static double memcpyNs(int bytes, int n);
};
