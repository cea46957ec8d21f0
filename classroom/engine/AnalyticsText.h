#pragma once
#include <QString>

// Texts bound for analytics and the log.
class AnalyticsText
{
public:
    // The text with every address query that carries a token or an authorization removed ("?" included); the rest
    // of the text stays as it is. A query runs from "?" to the next quote, backslash, blank, "#" or the end.
    static QString withoutSecretQueries(const QString& text);

    // True when one of the query's keys (the part before "=") names a token or an authorization, in any case.
    static bool isSecretQuery(const QString& query);
};
