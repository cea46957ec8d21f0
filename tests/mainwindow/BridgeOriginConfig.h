/*
 * Writes a changed copy of the shipped configuration to a temporary folder and points an
 * environment variable at it for the lifetime of the object. Create it before the configuration is
 * read.
 */
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <string>

// The shipped configuration with one more origin (or two) whose pages get the renderer's bridge, in a folder of its own
// that LUMO_RESOURCES_DIR names while this lives.
class BridgeOriginConfig
{
public:
    explicit BridgeOriginConfig(const std::string& origin, const std::string& another = std::string())
    {
        QFile shipped(QStringLiteral(LUMO_SOURCE_DIR "/resources/config.json"));
        shipped.open(QIODevice::ReadOnly);
        QJsonObject config = QJsonDocument::fromJson(shipped.readAll()).object();
        QJsonArray origins { QString::fromStdString(origin) };
        if (!another.empty())
            origins.append(QString::fromStdString(another));
        // Replaces the whole list, so origins from the shipped file don't apply meanwhile.
        config["bridgeOrigins"] = origins;
        QFile file(m_dir.filePath("config.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(config).toJson());
        m_saved = qgetenv("LUMO_RESOURCES_DIR");
        qputenv("LUMO_RESOURCES_DIR", QFile::encodeName(m_dir.path()));
    }
    ~BridgeOriginConfig()
    {
        // An empty saved value means the variable was unset or empty; both end as unset.
        if (m_saved.isEmpty())
            qunsetenv("LUMO_RESOURCES_DIR");
        else
            qputenv("LUMO_RESOURCES_DIR", m_saved);
    }
    BridgeOriginConfig(const BridgeOriginConfig&) = delete;
    BridgeOriginConfig& operator=(const BridgeOriginConfig&) = delete;

private:
    // Deleted after the destructor body, so the variable is restored before the folder goes.
    QTemporaryDir m_dir;
    QByteArray m_saved;
};
