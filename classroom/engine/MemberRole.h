#pragma once

// A participant's role number; numbers other than these are carried unchanged.
enum MemberRole : int {
    MEMBER_ROLE_TEACHER = 1,
    MEMBER_ROLE_STUDENT = 2,
    MEMBER_ROLE_FIREMAN = 3,
};
