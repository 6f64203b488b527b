// The stored lines a loaded day stands for: one kind (record-number prefix), one
// day, the lines the user recorded (everybody's for advanced rights), and at
// most one record. Used by the reversal of every day-wise writer, so that the
// lines that are undone are exactly those that were loaded.
#pragma once
#include "engine/store/Database.h"

#include <string>

namespace engine {

struct DayScope {
    std::string prefix;        // "XFH", "SRH", "BCK"
    std::string date;          // "yyyy-mm-dd"
    std::string userId;        // empty: every user's lines
    std::string recordFilter;  // empty: the whole day
    bool filterMatchesPartner = false; // transfers: the record or its partner line

    // The condition on consume_record (columns of alias a when alias is "a."),
    // with parameters :scopePrefix, :scopeDate, :scopeUser, :scopeFilter.
    std::string where(const std::string& alias = {}) const
    {
        std::string w = "substr(" + alias + "recordid,1,3)=:scopePrefix and " + alias + "Rdate=:scopeDate";
        if (!userId.empty()) w += " and " + alias + "userid=:scopeUser";
        if (!recordFilter.empty()) {
            if (filterMatchesPartner)
                w += " and (" + alias + "recordid=:scopeFilter or " + alias + "TypeId=:scopeFilter)";
            else
                w += " and " + alias + "recordid=:scopeFilter";
        }
        return w;
    }

    void bind(Statement& st) const
    {
        st.bind(":scopePrefix", prefix).bind(":scopeDate", date);
        if (!userId.empty()) st.bind(":scopeUser", userId);
        if (!recordFilter.empty()) st.bind(":scopeFilter", recordFilter);
    }
};

} // namespace engine
