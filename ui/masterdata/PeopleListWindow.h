// The people list ("人员资料维护"). Lists the members of the household (a user
// without advanced rights sees only their own row), opens the person card to
// add or change one, deletes and exports. The list never carries passwords.
#pragma once
#include "ui/kit/ListWindowFrame.h"

namespace engine {
class Session;
}

namespace ui {

class PersonCardDialog;

class PeopleListWindow : public ListWindowFrame {
    Q_OBJECT
public:
    enum Column { ColUserId, ColUserCode, ColUserName, ColRelation, ColBirthday, ColSexId, ColumnCount };

    // Toolbar actions by object name: "TBAdd", "TBChange", "TBDelete",
    // "TBExport", "TBClose"; pop-up: "PMChange", "PMAdd".
    explicit PeopleListWindow(engine::Session& session, QWidget* parent = nullptr);

    void addPerson();
    // Change acts as add when no person is selected (an empty list).
    void changePerson();
    void deletePerson();

protected:
    std::vector<QVariantList> loadRows() override;

private:
    void openCard(PersonCardDialog& card);

    engine::Session& m_session;
};

} // namespace ui
