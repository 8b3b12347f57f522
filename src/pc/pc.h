// The machine as a program sees it: a real-mode PC with a VGA card under DOS.
//
// Programs reach the hardware only through these calls, the way a DOS program reaches the
// BIOS, DOS and the I/O ports. Calls marked "bus point" are where the machine lets the outside
// world in: it pumps the host and delivers pending keyboard interrupts (see clock.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// ---- Video BIOS (interrupt 0x10) -------------------------------------------------------------

constexpr uint8_t mode_text = 0x03;  // 80x25 colour text
constexpr uint8_t mode_13h = 0x13;   // 320x200, 256 colours

// AH = 0: set the video mode. Clears the screen, loads the default palette, homes the cursor.
void bios_set_mode(uint8_t mode);
// AH = 2: cursor position on page 0, row and column counted from 0.
void bios_set_cursor(uint8_t row, uint8_t column);
// AH = 0x0E: teletype output of one character at the cursor, in text mode and in mode 13h.
void bios_teletype(char c);

// ---- Video memory at segment 0xA000 (65,536 bytes) --------------------------------------------

constexpr std::size_t video_memory_size = 65536;
constexpr std::size_t screen_bytes = 64000;

// Copies `count` bytes to A000:offset (wrapping at the end of the segment). A copy of the whole
// 64,000-byte picture from offset 0 is a frame: it waits for its slot at the machine's pace and
// counts as one whole-screen copy. Bus point.
void video_copy(uint16_t offset, const uint8_t* source, std::size_t count);
// Reads video memory (for tests and for the program's own checks).
uint8_t video_peek(uint16_t offset);

// ---- I/O ports ---------------------------------------------------------------------------------
// 0x60 keyboard data (read), 0x20 master interrupt controller command (write),
// 0x3C7 DAC read index, 0x3C8 DAC write index, 0x3C9 DAC data.
void outp(uint16_t port, uint8_t value);
uint8_t inp(uint16_t port);

// ---- Interrupts ----------------------------------------------------------------------------------

// An interrupt routine: what a far pointer in the vector table points to.
using isr = void (*)();

isr dos_getvect(uint8_t vector);               // interrupt 0x21, AH = 0x35
void dos_setvect(uint8_t vector, isr routine);  // interrupt 0x21, AH = 0x25
void disable();                                 // CLI
void enable();                                  // STI
bool interrupts_enabled();                      // the interrupt flag
// PUSHF then a far call: the routine's IRET comes back here. The flags (and so the interrupt
// flag) are those of the caller; the routine runs with whatever the caller had.
void call_as_interrupt(isr routine);
// HLT: returns once an interrupt has been serviced. With the interrupt flag clear no interrupt
// can come, and it returns at once instead of stopping the machine for ever. Bus point.
void halt();

// ---- DOS (interrupt 0x21) ------------------------------------------------------------------------
// Files are on the machine's one drive: plain names (no folder, no '/' or '\'), read from the
// first of its folders that holds them, written only to its writable folder.

constexpr int16_t dos_stdout = 1;
constexpr int16_t dos_stderr = 2;  // reaches the host's standard error, a line at a time
constexpr uint8_t access_read_only = 0;
constexpr uint8_t access_read_write = 2;

// AH = 0x3D: open an existing file; -1 when it cannot be opened. Opened for writing, only a file
// of the writable folder is found.
int16_t dos_open(const char* name, uint8_t access);
// AH = 0x3C: create a file, or empty an existing one, and open it for reading and writing;
// -1 when that is not possible (a read-only file of that name, a read-only folder).
int16_t dos_create(const char* name);
// AH = 0x5B: create a new file, only where nothing of that name is (a file, a folder, a link,
// which is never followed), and open it for reading and writing; -1 when the name is taken
// ("File exists") or, as for dos_create, the folder is read-only.
int16_t dos_create_new(const char* name);
// AH = 0x5A: create a temporary file: a new file, as dos_create_new makes it, under a name no
// other file of the writable folder has: `prefix`, then temp_suffix_length lower-case letters
// and digits of the machine's choosing, unforeseeable to any other program. The name goes to
// `name` (`size` bytes, the terminating zero included; -1 when it does not fit). DOS is handed
// the folder to make it in; this drive has one writable folder, so a program hands the start of
// the name instead. The file is held from its making until this run renames or deletes it (or
// ends), its handle closed or not: no other run deletes it, also between the close and the
// rename that a save makes.
constexpr std::size_t temp_suffix_length = 8;
int16_t dos_create_temp(const char* prefix, char* name, std::size_t size);
// AH = 0x68: commit file: what was written to the file is on the disk when this returns; 0, or
// -1 (a bad handle, or the disk could not keep it). The console handles have nothing to commit.
int16_t dos_commit(int16_t handle);
// AH = 0x3F / 0x40: bytes read or written, or -1 (a bad handle). Writing to handle 1 prints.
int32_t dos_read(int16_t handle, void* buffer, uint16_t count);
int32_t dos_write(int16_t handle, const void* buffer, uint16_t count);
// AH = 0x42: whence 0 = from the start, 1 = from here, 2 = from the end; new offset or -1.
int32_t dos_seek(int16_t handle, int32_t offset, uint8_t whence);
// AH = 0x3E: 0, or -1 (a bad handle, or the data could not be kept).
int16_t dos_close(int16_t handle);
// AH = 0x41: deletes a file; 0, or -1 (also "Sharing violation" for a temporary file that
// another run holds open).
int16_t dos_delete(const char* name);
// AH = 0x56: renames a file. Unlike DOS's, it also replaces an existing `to` (unless it is
// read-only), in one step, so a new file takes an old one's place without a moment of neither.
// A link named `to` is replaced itself, never the file it points to; a link named `from` is not
// a file. The folder's new entry is on the disk when it returns 0; -1 when it could not be put
// there says why, though the file then has its new name.
int16_t dos_rename(const char* from, const char* to);
// AX = 0x4300: a file's attributes, or -1 when there is nothing of that name. A name is looked
// for as opening for reading looks for it.
constexpr uint8_t attribute_read_only = 0x01;
constexpr uint8_t attribute_folder = 0x10;
// Something of the host's that is neither a file nor a folder (a named pipe, a socket, a
// device): DOS's device bit. No file call opens it.
constexpr uint8_t attribute_device = 0x40;
int16_t dos_get_attributes(const char* name);
// AH = 0x4E / 0x4F: find first and find next: the names of the drive that match `pattern` ('?'
// stands for any one character, '*' for any run of them, and the rest for itself), each once,
// in name order, as the attributes call sees them: files, and folders too when `attributes`
// holds attribute_folder. 0 with the next name in `entry`, or -1 ("No more files"). There is
// one search at a time, as with DOS's one transfer area: find first starts it over.
struct FindEntry {
    uint8_t attributes;
    char name[256];
};
int16_t dos_findfirst(const char* pattern, uint8_t attributes, FindEntry* entry);
int16_t dos_findnext(FindEntry* entry);
// AH = 0x47: the current directory, which is the drive's writable folder, as an absolute path of
// the host; false when it does not fit.
bool dos_getcwd(char* buffer, std::size_t size);
// AH = 0x59: why the last file call that failed failed, as a short text of the host's ("No
// space left on device", "File is read-only"); empty until one fails. A call that succeeds
// leaves it as it was; the text stays valid until the next file call.
const char* dos_extended_error();
// AH = 0x07: one character from the console without echo; waits for a key. A key without a
// character gives 0, and its scan code on the next call. Bus point while it waits.
uint8_t dos_getch();
// Formatted output to standard output ends up here: at the cursor, through the teletype.
void dos_print(const char* text);

// ---- Clock -----------------------------------------------------------------------------------

// Waits `ms` milliseconds of machine time, servicing interrupts meanwhile. Bus point.
void delay(unsigned ms);

// AH = 0x4C: ends the program with an exit status.
[[noreturn]] void dos_exit(int status);

}  // namespace pc
