// The printer service of the BIOS (int 17h) for printers 0 to 2, reached on this system through
// the print spooler (the lp command) or the parallel-port device.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Status bits of the printer service.
constexpr uint8_t PRINTER_TIMEOUT = 0x01;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_OUT_OF_PAPER = 0x20;
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;

// int 17h AH=02h: the status of printer n. Ready when the spooler is installed or the printer's
// parallel-port device can be written; a time-out otherwise.
uint8_t biosPrinterStatus(int n);
// int 17h AH=00h: prints one byte on printer n and gives the status after it. Bytes for the
// spooler are held until the printout is complete.
uint8_t biosPrintChar(int n, uint8_t byte);
// The printout on printer n is complete: a spooled one is handed to lp (raw, without the
// spooler's own layout, when `raw`; as plain text otherwise); a device is flushed and closed.
// Gives the status, with PRINTER_IO_ERROR when the hand-over failed.
uint8_t printerEndJob(int n, bool raw);
// The printout on printer n stopped half-way: nothing of it reaches the spooler.
void printerDiscardJob(int n);

// Tests: the parallel-port devices are `prefix` followed by 0, 1 or 2 (normally "/dev/lp").
void setParallelPortPrefix(const std::string& prefix);
// The ports as the stand-in PC starts, for a test that starts it again in the same process.
void resetPrinters();

}  // namespace platform
