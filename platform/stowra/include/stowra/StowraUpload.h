#pragma once
// Upload framework: stores a local file in the cloud storage under a name.
//
// Settings (environment variables, read on every call):
//   STOWRA_UPLOAD_URL  the upload endpoint (http or https); the file is sent as the body of a POST to it, with
//                      the storage name in the query item "key". Without it every upload fails with -1.
//   STOWRA_CA_FILE     optional PEM file of certificate authorities trusted for an https endpoint, in place of
//                      the system's store (the server certificate and host name are always verified).
//
// Result: the endpoint's HTTP status (200 for a stored file), or -1 when the file cannot be read or no answer
// arrived. The answer buffer receives the endpoint's reply body (or a description of the failure): at most
// answerSize bytes, followed by a zero byte only when shorter than answerSize.
extern "C" int upload_qiniu(const char* localPath, const char* serverName, char* answer, int answerSize);
