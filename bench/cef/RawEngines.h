#pragma once

// The bare engines under the two backends, for the raw costs the engine layer's figures are set against.
class RawEngines
{
public:
    // Nanoseconds per call of a bare native function with three arguments from a script loop of n calls.
    static double qjsNativeCallNs(int n);
    static double jscNativeCallNs(int n);
    // Nanoseconds per bare copy of bytes bytes, over n copies.
    static double memcpyNs(int bytes, int n);
};
