/*
 * Fills on the right, unlike the customer number, because the leading characters carry the reading
 * book.
 */
#include "core/rules/reading_sequence.h"

namespace tapbill {

QString SequenceZeroPad(const QString &typed)
{
    const QString sequence = typed.trimmed();
    if (sequence.isEmpty() || sequence.size() >= kReadingSequenceLength)
        return sequence;
    return sequence + QString(kReadingSequenceLength - sequence.size(), u'0');
}

} // namespace tapbill
