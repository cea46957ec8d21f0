#pragma once

// The status of one local device of the classroom.
enum DeviceStatus : int {
    DEVICE_STATUS_CLOSED = 0, // closed
    DEVICE_STATUS_OPEN_ASKED = 1, // open asked, waiting for the device lists
    DEVICE_STATUS_OPENING = 2, // open command sent
    DEVICE_STATUS_OPEN = 3, // open
    DEVICE_STATUS_CLOSING = 4, // close command sent
    DEVICE_STATUS_UNAVAILABLE = 5, // no device, an open error, a vanished device (a closed microphone too)
};
