/*
 * Gives the whole test program one temporary home, made before the first test and removed after
 * the last, and reads the local log file back as text.
 */
#include "EngineTestHome.h"

#include "CLocalLog.h"
#include "TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

class EngineHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_home = std::make_unique<TempHome>(); }
    void TearDown() override
    {
        // The log is let go before the home that holds its file.
        CLocalLog::PureInstance();
        m_home.reset();
    }

private:
    std::unique_ptr<TempHome> m_home;
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineHomeEnvironment);

} // namespace

namespace enginetest {

QString localLogText()
{
    QFile file(CLocalLog::ShareInstance()->logPathFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace enginetest
