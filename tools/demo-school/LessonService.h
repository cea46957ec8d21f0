#pragma once
#include "DemoChildren.h"

#include <string>

namespace httplib {
class Server;
}

// What the classroom screen shows around a demo class: its users (the teacher's shown name, the student's
// gender), the stars already given, and the lesson's title, level and unit (the help issues are the help
// desk's). 401 without the authorization of one of the school's demo children, 403 for another child's
// "studentId", 404 for an unknown class.
class LessonService
{
public:
    struct Lesson
    {
        std::string classId;
        std::string lessonName;
        std::string unitName;
        std::string level; // as the school writes it: "LEVEL_2"
        std::string teacherName;
        int stars;
    };

    explicit LessonService(const DemoChildren& children);

    void registerOn(httplib::Server& server);

    // The lesson of a demo class; null for another class.
    static const Lesson* lessonOf(const std::string& classId);

private:
    const DemoChildren& m_children;
};
