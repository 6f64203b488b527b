/*
 * Lists, validates, adds and deletes the yearly festivals in FeastSun. CheckFestivalCard turns the
 * typed month and day into the stored "mm-dd" key and returns on the first failed check, with the
 * user's message and the field to focus. AddFestival repeats that check inside its own transaction
 * before inserting, so the duplicate test and the insert see the same rows. The two name functions
 * convert between the stored calendar texts and FestivalCalendar.
 */
#include "engine/calendar/Festivals.h"

#include "engine/Error.h"
#include "engine/calendar/LunarCalendar.h"
#include "engine/store/Database.h"
#include "engine/store/TextRules.h"

#include <cstdio>

namespace engine {

namespace {

// A month or day as typed: one or two digits, blanks around allowed; 0 for
// anything else.
int TypedNumber(std::string_view text)
{
    const std::string t = Trimmed(text);
    // Empty text or more than two characters, such as "012", gives 0 even if every character is a
    // digit. The caller's range check then refuses it as out of range.
    if (t.empty() || t.size() > 2) return 0;
    int value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

FestivalCheck Refused(std::string message, FestivalField focus)
{
    return {false, std::move(message), focus, {}};
}

} // namespace

const char* FestivalCalendarName(FestivalCalendar calendar)
{
    // Any value other than Solar gives the lunar name.
    return calendar == FestivalCalendar::Solar ? SolarCalendarName : LunarCalendarName;
}

std::optional<FestivalCalendar> FestivalCalendarOf(std::string_view name)
{
    const std::string t = Trimmed(name);
    if (t == SolarCalendarName) return FestivalCalendar::Solar;
    if (t == LunarCalendarName) return FestivalCalendar::Lunar;
    return std::nullopt;
}

int FestivalDaysInMonth(FestivalCalendar calendar, int month)
{
    // Returning 0 here makes every typed day fail the "day < 1 || day > days" test.
    if (month < 1 || month > 12) return 0;
    // A leap year (2000), so that a solar festival on 02-29 can be kept.
    return calendar == FestivalCalendar::Solar ? DaysInGregorianMonth(2000, month) : 30;
}

std::vector<Festival> ListFestivals(Database& db)
{
    std::vector<Festival> festivals;
    Statement q(db, "select FDate, FLunar, FSubject, FMatter from FeastSun order by rowid");
    while (q.step()) festivals.push_back({q.text(0), q.text(1), q.text(2), Trimmed(q.text(3))});
    return festivals;
}

FestivalCheck CheckFestivalCard(Database& db, const FestivalCard& card)
{
    if (IsBlank(card.FSubject)) return Refused("节日名称不能为空!", FestivalField::Name);
    const auto calendar = FestivalCalendarOf(card.FLunar);
    if (!calendar) return Refused("请选择阴历或阳历!", FestivalField::Calendar);
    const int month = TypedNumber(card.month);
    if (month < 1 || month > 12) return Refused("月份必须在01到12之间，请检查!", FestivalField::Month);
    const int days = FestivalDaysInMonth(*calendar, month);
    const int day = TypedNumber(card.day);
    // For example, a solar month "2" gives days = 29, so a day of "30" is refused with
    // "阳历02月的日期必须在01到29之间，请检查!" and the focus goes to the day field.
    if (day < 1 || day > days)
        return Refused(std::string(FestivalCalendarName(*calendar)) + TwoDigits(month) + "月的日期必须在01到" +
                           TwoDigits(days) + "之间，请检查!",
                       FestivalField::Day);

    // The key is always two digits each: month "1" and day "5" become "01-05", so festivals typed
    // either way collide in the duplicate test.
    const std::string date = TwoDigits(month) + "-" + TwoDigits(day);
    Statement q(db, "select count(1) from FeastSun where FDate=:FDate and FLunar=:FLunar");
    q.bind(":FDate", date).bind(":FLunar", FestivalCalendarName(*calendar));
    // The duplicate test compares the normalized key with the canonical calendar name. A duplicate
    // sends the focus to the month field.
    if (q.step() && q.int64(0) > 0) return Refused("当前日期出现重复，请检查!", FestivalField::Month);
    return {true, {}, FestivalField::None, date};
}

void AddFestival(Database& db, const FestivalCard& card)
{
    Transaction tx(db);
    const FestivalCheck check = CheckFestivalCard(db, card);
    if (!check.ok) throw Error(check.message);
    Statement ins(db, "insert into FeastSun(FDate,FLunar,FSubject,FMatter) values(:FDate,:FLunar,:FSubject,:FMatter)");
    // Dereferencing FestivalCalendarOf is reached only after the check succeeded, and that check
    // already required the calendar name to parse.
    ins.bind(":FDate", check.FDate)
        .bind(":FLunar", FestivalCalendarName(*FestivalCalendarOf(card.FLunar)))
        .bind(":FSubject", card.FSubject)
        .bind(":FMatter", WithTrailingBlank(card.FMatter));
    ins.exec();
    tx.commit();
}

bool DeleteFestival(Database& db, const std::string& FDate, const std::string& FLunar)
{
    Transaction tx(db);
    Statement del(db, "delete from FeastSun where FDate=:FDate and FLunar=:FLunar");
    del.bind(":FDate", FDate).bind(":FLunar", FLunar);
    const int deleted = del.exec();
    tx.commit();
    // exec's count decides the result: 0 rows for an unknown day and calendar pair gives false.
    return deleted > 0;
}

} // namespace engine
