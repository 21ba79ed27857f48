// Every text the program prints, as printed, each spelled here alone: the dialogue's on
// standard output, the messages on standard error. %d stands for an element's index, %f for
// its value as printf("%f") prints it, %s for a token quoted, %m for the system's reason (as
// glibc's printf has it), %u for a count. Data alone.
#pragma once

inline constexpr char domanda[] = "Inserisci il numero di elementi: ";
inline constexpr char richiesta[] = "\nElem %d:  ";
inline constexpr char risultato[] = "\nElem %d: %f ";

inline constexpr char conteggio_manca[] = "Invalid input: the number of elements is missing\n";
inline constexpr char conteggio_non_valido[] = "Invalid input: '%s' is not a number of elements\n";
inline constexpr char elem_manca[] = "Invalid input: element %d is missing\n";
inline constexpr char elem_non_valido[] = "Invalid input: element %d: '%s' is not a number\n";
// At a terminal, where a line reached the length that the terminal keeps.
inline constexpr char conteggio_troncato[] = "Line too long: the terminal cut it at the number of elements; "
                                             "send shorter lines, or use a file or a pipe\n";
inline constexpr char elem_troncato[] =
    "Line too long: the terminal cut it at element %d; send shorter lines, or use a file or a pipe\n";
inline constexpr char memoria[] = "Out of memory!\n";
inline constexpr char errore_lettura[] = "Read error: %m\n";
inline constexpr char errore_scrittura[] = "Write error: %m\n";
// At a terminal, after a typo's message: the lines typed ahead of it that were dropped.
inline constexpr char scartata_riga[] = "Dropped 1 line typed ahead\n";
inline constexpr char scartate_righe[] = "Dropped %u lines typed ahead\n";
// What follows a quoted token that was cut short.
inline constexpr char taglio[] = "...";
