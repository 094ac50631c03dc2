#pragma once

class TConnection;

// After the settings changed while online: the connection takes the new inactivity and
// keep-alive settings and its limit rules are armed again from the new values.
void RearmFromSettings(TConnection &c);
