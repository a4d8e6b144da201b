#pragma once

#include "calendar/IcsImport.h"

#include <libical/ical.h>

#include <QDate>

#include <string>
#include <vector>

// A repetition rule that is not followed, for the importer to report with the
// rule's line.
struct RuleRefused
{
    TIcsProblem Problem;
    std::string Detail;
};

// The starts of a rule's occurrences up to the day to (in the start's own time),
// from the day from on unless the rule counts its occurrences from its start. The work is bounded by the days from..to and the
// occurrences followed: a day no occurrence can fall on is passed over without
// asking libical, whose iterator would look at every second up to a far year for
// the next match; rules finer than a day are followed here, second by second only
// on the days and hours they may match. Throws RuleRefused when the rule would
// take too many steps or cannot be followed.
std::vector<icaltimetype> RuleStarts(const icalrecurrencetype& rule, const icaltimetype& start,
                                     const QDate& from, const QDate& to);
