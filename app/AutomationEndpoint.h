// The automation endpoint of a hidden run: started with the embedding switch, Kelmot serves the
// client that started it (platform/ole/endpoint_server.h) at the socket path the launcher gave
// (else one named after the process id). A Create request gets an object of a class factory
// registered as running here, by either of the application's ProgIDs or by class id; the calls
// run on the user-interface thread as a macro's calls do. When the client has released its last
// object, or its connection ends, the documents close as a hidden Quit closes them (committed
// and saved, nothing asked) and the program ends.
#pragma once

class CString;

// False, with the reason, when the endpoint cannot serve (the program then ends).
bool startAutomationEndpoint(CString& error);
// Ends the connection and releases what the client still held; at the program's end.
void stopAutomationEndpoint();
// What the instance does once its client has gone.
void endHiddenRun();
