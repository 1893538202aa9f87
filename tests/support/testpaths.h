#pragma once

// Where a test or benchmark finds the files of the source tree and the programs the build made. The
// build gives both roots relative to the program's own folder (tapbill_test_program), so that the
// program compiles the same whatever folder the project was checked out into, and one checkout's
// compiler cache serves the next.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace tapbill::test {

// `relative` inside the source tree, e.g. sourcePath(u"data/reports"_s).
inline QString sourcePath(const QString &relative)
{
    const QDir program(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(program.filePath(QStringLiteral(TAPBILL_TEST_SOURCE_ROOT "/") + relative));
}

// `relative` inside the build tree, e.g. buildPath(u"libmagcard.so"_s).
inline QString buildPath(const QString &relative)
{
    const QDir program(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(program.filePath(QStringLiteral(TAPBILL_TEST_BUILD_ROOT "/") + relative));
}

// `name` in the program's own folder (a library the test's folder builds beside it).
inline QString programPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The source tree's data folder (report templates, exchange templates, pictures).
inline QString sourceDataDir()
{
    return sourcePath(QStringLiteral("data"));
}

} // namespace tapbill::test
