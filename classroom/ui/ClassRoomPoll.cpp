#include "ClassRoom.h"

void ClassRoom::startTobrinQueryInterface(bool start)
{
    // The class-events poll arrives here.
    Q_UNUSED(start);
}

void ClassRoom::tobrinHelpChanged(bool teacherChanged, bool studentChanged)
{
    // Help state changes of the class-events poll arrive here.
    Q_UNUSED(teacherChanged);
    Q_UNUSED(studentChanged);
}

void ClassRoom::slot_tobrinQuery()
{
    // One class-events query is sent here with the poll.
}
