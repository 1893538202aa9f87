#pragma once

// The notice-list procedures (the printed payment notices and the arrears text messages) take the same
// fifteen arguments by position: the period, the master meter, area and book, name and address parts,
// the customer range, the payment method, class and calibre, the sequence range and the late-fee day.

#include "core/rules/search_criteria.h"

#include <QDate>
#include <QVariantList>

namespace tapbill {

// The arguments in the procedures' order, from criteria read by look-up names zbbh, qhbh, cbch, jffs,
// rate and sbKJ and text names hm and dz. A lower customer number alone asks for that one customer.
QVariantList noticeListArguments(const SearchCriteria &criteria, const QDate &lateFeeDay);

} // namespace tapbill
