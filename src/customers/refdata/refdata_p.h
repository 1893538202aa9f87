#pragma once

// Internal to the reference-data windows: small pieces several of them share.

#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
class QWidget;

namespace tapbill {

class DataSet;

namespace refdata {

// A fixed pick list for a lookup box: columns `value` (the key written into the field) and `text`
// (what the box shows), open and read only.
DataSet *fixedList(QObject *parent, const QVariantList &values, const QStringList &texts);

// The number of rows a count statement finds (bound parameters); -1 when it failed, after the
// database's error has been reported.
int countRows(const QString &sql, const QVariantMap &params, QWidget *parent);

} // namespace refdata
} // namespace tapbill
