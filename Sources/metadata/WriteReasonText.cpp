/*
 * Turns an English reason into the interface's language and fills in its arguments. A constant
 * table pairs each English text with a French and a German one, and a map built on first use finds
 * the row by the English text. The lookup is made with the unfilled text, "%1" and "%2" still in
 * it; localized then gets the three texts to choose from, and the arguments go in last, so a path
 * or a nested reason never affects which row is found. Once the map is built nothing here changes,
 * so calls from several threads need no lock.
 */
#include "metadata/WriteReasonText.h"

#include "platform/linux/Language.h"

#include <map>

namespace orvel {

namespace {

// One reason in three languages, held as pointers to string literals, so a row owns nothing and
// stays valid for the whole run. The rows below are filled by position: the order of these members
// is the order of the strings in each row. Reordering one without the other would put a text under
// the wrong language, and the compiler would accept it, as all three have the same type.
struct Row {
    // Both the key that callers look up and the text given to localized as the English one. It is
    // the pattern with its markers, not a finished message.
    const char* english;
    // Carries the same markers as the English text. A marker left out of a translation would drop
    // its argument without any sign, while the order of the markers is free, because each is
    // replaced by its number and not by its position. The same holds for the German text.
    const char* french;
    const char* german;
};

// A key has to match the caller's text byte for byte, with its quotes, punctuation and markers.
// When the wording changes at a call, the row has to change with it, or that reason silently falls
// back to English. Texts that differ only in their tail are separate keys: "the sidecar %1 cannot
// be read" and "the sidecar %1 cannot be read: %2" each need a row, and so do the forms for one
// field and for several. Most texts start in lower case and have no final stop, so that one can
// stand inside another, as in "nothing was written: %1".
const Row rows[] = {
    { "the file cannot be read (%1)",
        "le fichier ne peut pas être lu (%1)",
        "die Datei kann nicht gelesen werden (%1)" },
    { "the path names no plain file",
        "le chemin ne désigne pas un fichier ordinaire",
        "der Pfad bezeichnet keine gewöhnliche Datei" },
    { "the file could not be read again while it was copied",
        "le fichier n'a pas pu être relu pendant sa copie",
        "die Datei konnte beim Kopieren nicht erneut gelesen werden" },
    { "the file cannot be read",
        "le fichier ne peut pas être lu",
        "die Datei kann nicht gelesen werden" },
    { "the JPEG file's segments before its image data are too large",
        "les segments du fichier JPEG avant ses données d'image sont trop grands",
        "die Segmente der JPEG-Datei vor ihren Bilddaten sind zu groß" },
    { "the JPEG file's extended XMP declares more than the file holds",
        "le XMP étendu du fichier JPEG déclare plus que le fichier n'en contient",
        "das erweiterte XMP der JPEG-Datei gibt mehr an, als die Datei enthält" },
    { "the file is not a JPEG file",
        "le fichier n'est pas un fichier JPEG",
        "die Datei ist keine JPEG-Datei" },
    { "the JPEG file's segments end before its image data",
        "les segments du fichier JPEG s'arrêtent avant ses données d'image",
        "die Segmente der JPEG-Datei enden vor ihren Bilddaten" },
    { "a JPEG segment is cut short",
        "un segment JPEG est tronqué",
        "ein JPEG-Segment ist abgeschnitten" },
    { "a JPEG segment's length runs past the end of the file",
        "la longueur d'un segment JPEG dépasse la fin du fichier",
        "die Länge eines JPEG-Segments reicht über das Dateiende hinaus" },
    { "the JPEG file holds two XMP packets",
        "le fichier JPEG contient deux paquets XMP",
        "die JPEG-Datei enthält zwei XMP-Pakete" },
    { "the new XMP packet is too large for a JPEG segment",
        "le nouveau paquet XMP est trop grand pour un segment JPEG",
        "das neue XMP-Paket ist zu groß für ein JPEG-Segment" },
    { "the property %1 could not be written (%2)",
        "la propriété %1 n'a pas pu être écrite (%2)",
        "die Eigenschaft %1 konnte nicht geschrieben werden (%2)" },
    { "another program replaced \"%1\" as soon as it was written",
        "un autre programme a remplacé « %1 » dès qu'il a été écrit",
        "ein anderes Programm hat „%1“ gleich nach dem Schreiben ersetzt" },
    { "an edit of the XMP packet would have changed properties it does not own",
        "une modification du paquet XMP aurait changé des propriétés qui ne lui appartiennent pas",
        "eine Änderung des XMP-Pakets hätte Eigenschaften geändert, die ihr nicht gehören" },
    { "the file's extended XMP does not read: %1",
        "le XMP étendu du fichier ne se lit pas : %1",
        "das erweiterte XMP der Datei lässt sich nicht lesen: %1" },
    { "a property to write stands in the file's extended XMP",
        "une propriété à écrire se trouve dans le XMP étendu du fichier",
        "eine zu schreibende Eigenschaft steht im erweiterten XMP der Datei" },
    { "the file's IPTC block cannot be edited: %1",
        "le bloc IPTC du fichier ne peut pas être modifié : %1",
        "der IPTC-Block der Datei kann nicht bearbeitet werden: %1" },
    { "the file's Photoshop IPTC block cannot be edited: %1",
        "le bloc IPTC Photoshop du fichier ne peut pas être modifié : %1",
        "der Photoshop-IPTC-Block der Datei kann nicht bearbeitet werden: %1" },
    { "the file's Photoshop resources cannot take the IPTC digest: %1",
        "les ressources Photoshop du fichier ne peuvent pas recevoir l'empreinte IPTC : %1",
        "die Photoshop-Ressourcen der Datei können den IPTC-Digest nicht aufnehmen: %1" },
    { "another program changed \"%1\" while it was read",
        "un autre programme a modifié « %1 » pendant sa lecture",
        "ein anderes Programm hat „%1“ während des Lesens geändert" },
    { "the sidecar %1 cannot be removed: %2",
        "le fichier annexe %1 ne peut pas être supprimé : %2",
        "die Begleitdatei %1 kann nicht entfernt werden: %2" },
    { "the sidecar %1 cannot be read",
        "le fichier annexe %1 ne peut pas être lu",
        "die Begleitdatei %1 kann nicht gelesen werden" },
    { "the sidecar %1 cannot be read: %2",
        "le fichier annexe %1 ne peut pas être lu : %2",
        "die Begleitdatei %1 kann nicht gelesen werden: %2" },
    { "the sidecar %1 cannot be written: %2",
        "le fichier annexe %1 ne peut pas être écrit : %2",
        "die Begleitdatei %1 kann nicht geschrieben werden: %2" },
    { "the sidecar kept being changed by another program while it was written: %1",
        "un autre programme n'a cessé de modifier le fichier annexe pendant son écriture : %1",
        "die Begleitdatei wurde während des Schreibens ständig von einem anderen Programm geändert: %1" },
    { "the file is not the picture its name says",
        "le fichier n'est pas l'image que son nom annonce",
        "die Datei ist nicht das Bild, das ihr Name angibt" },
    { "the file could not be written: %1",
        "le fichier n'a pas pu être écrit : %1",
        "die Datei konnte nicht geschrieben werden: %1" },
    { "the Photoshop image resources end inside a resource header",
        "les ressources d'image Photoshop s'arrêtent au milieu d'un en-tête de ressource",
        "die Photoshop-Bildressourcen enden mitten in einem Ressourcenkopf" },
    { "a Photoshop image resource has no known signature",
        "une ressource d'image Photoshop n'a pas de signature connue",
        "eine Photoshop-Bildressource hat keine bekannte Signatur" },
    { "a Photoshop image resource name runs past the resources",
        "le nom d'une ressource d'image Photoshop dépasse les ressources",
        "der Name einer Photoshop-Bildressource reicht über die Ressourcen hinaus" },
    { "a Photoshop image resource runs past the resources",
        "une ressource d'image Photoshop dépasse les ressources",
        "eine Photoshop-Bildressource reicht über die Ressourcen hinaus" },
    { "an IPTC dataset does not start with its 0x1C marker",
        "un jeu de données IPTC ne commence pas par son marqueur 0x1C",
        "ein IPTC-Datensatz beginnt nicht mit seiner Marke 0x1C" },
    { "an IPTC dataset header is cut short",
        "un en-tête de jeu de données IPTC est tronqué",
        "ein IPTC-Datensatzkopf ist abgeschnitten" },
    { "an IPTC extended-length dataset has a bad length",
        "un jeu de données IPTC de longueur étendue a une longueur fausse",
        "ein IPTC-Datensatz mit erweiterter Länge hat eine falsche Länge" },
    { "an IPTC dataset is longer than the record that holds it",
        "un jeu de données IPTC est plus long que l'enregistrement qui le contient",
        "ein IPTC-Datensatz ist länger als der Satz, der ihn enthält" },
    { "an IPTC value would be too long once carried into UTF-8",
        "une valeur IPTC serait trop longue une fois convertie en UTF-8",
        "ein IPTC-Wert wäre nach der Umwandlung in UTF-8 zu lang" },
    { "the IPTC record is in a character set that cannot be carried into UTF-8",
        "l'enregistrement IPTC est dans un jeu de caractères qui ne peut pas être converti en UTF-8",
        "der IPTC-Satz steht in einem Zeichensatz, der sich nicht in UTF-8 umwandeln lässt" },
    { "the file is not a PNG file",
        "le fichier n'est pas un fichier PNG",
        "die Datei ist keine PNG-Datei" },
    { "the PNG file ends without its end chunk",
        "le fichier PNG se termine sans son bloc de fin",
        "die PNG-Datei endet ohne ihren Endblock" },
    { "a PNG chunk runs past the end of the file",
        "un bloc PNG dépasse la fin du fichier",
        "ein PNG-Block reicht über das Dateiende hinaus" },
    { "the PNG file's XMP chunk is too large to be a packet",
        "le bloc XMP du fichier PNG est trop grand pour être un paquet",
        "der XMP-Block der PNG-Datei ist zu groß für ein Paket" },
    { "the PNG file cannot be read",
        "le fichier PNG ne peut pas être lu",
        "die PNG-Datei kann nicht gelesen werden" },
    { "the PNG file's XMP chunk does not read",
        "le bloc XMP du fichier PNG ne se lit pas",
        "der XMP-Block der PNG-Datei lässt sich nicht lesen" },
    { "the PNG file holds two XMP packets",
        "le fichier PNG contient deux paquets XMP",
        "die PNG-Datei enthält zwei XMP-Pakete" },
    { "the PNG file holds no image data",
        "le fichier PNG ne contient pas de données d'image",
        "die PNG-Datei enthält keine Bilddaten" },
    { "its value lies outside the file",
        "sa valeur se trouve hors du fichier",
        "ihr Wert liegt außerhalb der Datei" },
    { "its value is too large to be metadata",
        "sa valeur est trop grande pour être une métadonnée",
        "ihr Wert ist zu groß für Metadaten" },
    { "its value does not read",
        "sa valeur ne se lit pas",
        "ihr Wert lässt sich nicht lesen" },
    { "the file is not a classic TIFF file",
        "le fichier n'est pas un fichier TIFF classique",
        "die Datei ist keine klassische TIFF-Datei" },
    { "the TIFF file's first directory lies outside the file",
        "le premier répertoire du fichier TIFF se trouve hors du fichier",
        "das erste Verzeichnis der TIFF-Datei liegt außerhalb der Datei" },
    { "the TIFF file's first directory runs past the end of the file",
        "le premier répertoire du fichier TIFF dépasse la fin du fichier",
        "das erste Verzeichnis der TIFF-Datei reicht über das Dateiende hinaus" },
    { "the TIFF file's XMP tag is too large to be a packet",
        "la balise XMP du fichier TIFF est trop grande pour être un paquet",
        "das XMP-Tag der TIFF-Datei ist zu groß für ein Paket" },
    { "the TIFF file's XMP tag does not read",
        "la balise XMP du fichier TIFF ne se lit pas",
        "das XMP-Tag der TIFF-Datei lässt sich nicht lesen" },
    { "the TIFF file would grow past 4 GB",
        "le fichier TIFF dépasserait 4 Go",
        "die TIFF-Datei würde größer als 4 GB" },
    { "the TIFF file's metadata tags share their bytes",
        "les balises de métadonnées du fichier TIFF partagent leurs octets",
        "die Metadaten-Tags der TIFF-Datei teilen sich ihre Bytes" },
    { "the TIFF file's metadata tags share their bytes with its directory",
        "les balises de métadonnées du fichier TIFF partagent leurs octets avec son répertoire",
        "die Metadaten-Tags der TIFF-Datei teilen sich ihre Bytes mit ihrem Verzeichnis" },
    { "the TIFF file's first directory cannot take another entry",
        "le premier répertoire du fichier TIFF ne peut pas recevoir une entrée de plus",
        "das erste Verzeichnis der TIFF-Datei kann keinen weiteren Eintrag aufnehmen" },
    { "the TIFF file has no Photoshop resources to replace",
        "le fichier TIFF n'a pas de ressources Photoshop à remplacer",
        "die TIFF-Datei hat keine Photoshop-Ressourcen zum Ersetzen" },
    { "the TIFF file's rating shares its bytes with its metadata tags",
        "la note du fichier TIFF partage ses octets avec ses balises de métadonnées",
        "die Bewertung der TIFF-Datei teilt sich ihre Bytes mit ihren Metadaten-Tags" },
    { "the TIFF file's IPTC tag has a type other programs do not write",
        "la balise IPTC du fichier TIFF a un type que les autres programmes n'écrivent pas",
        "das IPTC-Tag der TIFF-Datei hat einen Typ, den andere Programme nicht schreiben" },
    { "the TIFF file's IPTC tag does not read: %1",
        "la balise IPTC du fichier TIFF ne se lit pas : %1",
        "das IPTC-Tag der TIFF-Datei lässt sich nicht lesen: %1" },
    { "the TIFF file's Photoshop resources do not read",
        "les ressources Photoshop du fichier TIFF ne se lisent pas",
        "die Photoshop-Ressourcen der TIFF-Datei lassen sich nicht lesen" },
    { "the XMP packet is not UTF-8 text",
        "le paquet XMP n'est pas du texte UTF-8",
        "das XMP-Paket ist kein UTF-8-Text" },
    { "the XMP packet is not well-formed XML (%1)",
        "le paquet XMP n'est pas du XML bien formé (%1)",
        "das XMP-Paket ist kein wohlgeformtes XML (%1)" },
    { "the XMP packet holds no RDF",
        "le paquet XMP ne contient pas de RDF",
        "das XMP-Paket enthält kein RDF" },
    { "the XMP packet uses a prefix it does not declare",
        "le paquet XMP utilise un préfixe qu'il ne déclare pas",
        "das XMP-Paket verwendet ein Präfix, das es nicht deklariert" },
    { "an edit left the packet unreadable (%1)",
        "une modification a rendu le paquet illisible (%1)",
        "eine Änderung hat das Paket unlesbar gemacht (%1)" },
    { "another program kept changing the file while its metadata was written; nothing was written",
        "un autre programme n'a cessé de modifier le fichier pendant l'écriture de ses métadonnées ; rien n'a été écrit",
        "ein anderes Programm hat die Datei während des Schreibens ihrer Metadaten ständig geändert; nichts wurde geschrieben" },
    { "the file is missing",
        "le fichier est introuvable",
        "die Datei fehlt" },
    { "the file was written, but %1",
        "le fichier a été écrit, mais %1",
        "die Datei wurde geschrieben, aber %1" },
    { "another program changed the file while its metadata was written; nothing was written",
        "un autre programme a modifié le fichier pendant l'écriture de ses métadonnées ; rien n'a été écrit",
        "ein anderes Programm hat die Datei während des Schreibens ihrer Metadaten geändert; nichts wurde geschrieben" },
    { "this kind of file has no place for 1 field",
        "ce type de fichier n'a pas de place pour 1 champ",
        "diese Dateiart hat keinen Platz für 1 Feld" },
    { "this kind of file has no place for %1 fields",
        "ce type de fichier n'a pas de place pour %1 champs",
        "diese Dateiart hat keinen Platz für %1 Felder" },
    { "nothing was written: %1",
        "rien n'a été écrit : %1",
        "nichts wurde geschrieben: %1" },
    { "written to the sidecar, because %1",
        "écrit dans le fichier annexe, car %1",
        "in die Begleitdatei geschrieben, weil %1" },
    { "(the IPTC-IIM fields were not written)",
        "(les champs IPTC-IIM n'ont pas été écrits)",
        "(die IPTC-IIM-Felder wurden nicht geschrieben)" },
    { "\"%1\" names no date for %2",
        "« %1 » ne désigne aucune date pour %2",
        "„%1“ bezeichnet kein Datum für %2" },
};

// One pass, so that an argument's own "%1" or "%2" stays as it is.
std::string withArguments(const std::string& text, const std::string& first, const std::string& second)
{
    // Only the pattern is scanned, and what is appended here is never looked at again. With "the
    // sidecar %1 cannot be read: %2", a first argument "a%2.xmp" and a second "gone", the result
    // is "the sidecar a%2.xmp cannot be read: gone". Replacing "%1" and then "%2" over the whole
    // string would have put "gone" into the file name too.
    std::string out;
    // Going byte by byte is enough for the accented UTF-8 texts: '%', '1' and '2' are ASCII, and
    // no byte of a multi-byte UTF-8 character has an ASCII value, so a character is never split or
    // mistaken for a marker.
    for (size_t at = 0; at < text.size(); ++at) {
        // The length test comes before the look at the next byte, so a '%' that ends the text is
        // copied as it is. So is a '%' before any character other than '1' or '2': "100 %" and
        // "%3" come out unchanged. There is no escape for a literal "%1" in a pattern.
        if (text[at] == '%' && at + 1 < text.size() && (text[at + 1] == '1' || text[at + 1] == '2')) {
            // A marker that occurs twice is filled twice, and an argument the caller left at its
            // empty default makes its marker vanish. Just one digit is read, so "%12" gives the
            // first argument followed by "2".
            out += text[at + 1] == '1' ? first : second;
            // Steps over the digit; the loop's own increment steps over the '%'. Without this the
            // digit would be printed after the argument.
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}

// The row of an English text; null when the table lacks it.
const Row* rowOf(const char* english)
{
    // Built by the first call, and the language makes the initialization of a local static happen
    // once even when several threads arrive together. The table itself holds only literals and is
    // set up before any code runs, so a lookup made while other static objects are being
    // constructed finds it filled.
    static const std::map<std::string, const Row*> byEnglish = [] {
        // The keys are copies of the English texts, compared by content: with const char* keys the
        // map would compare addresses, and the same words written in another source file could be
        // missed. The values point into the table, which never moves.
        std::map<std::string, const Row*> table;
        // Taken by reference, because the address of the row is what gets stored; a copy would
        // leave the map pointing at a loop variable that is gone. If two rows had the same English
        // text, emplace would keep the first and ignore the later one.
        for (const Row& row : rows)
            table.emplace(row.english, &row);
        return table;
    }();
    // Makes a std::string of the argument for the comparison, so the pointer must not be null.
    auto found = byEnglish.find(english);
    return found == byEnglish.end() ? nullptr : found->second;
}

} // namespace

// Expects the pattern, not a text already filled in: "the file cannot be read (5)" would match no
// row, while "the file cannot be read (%1)" with "5" does. To nest reasons, the inner one is built
// first by its own call and passed as an argument to the outer one, which inserts it as it stands.
std::string WriteReasonText::of(const char* english, const std::string& first, const std::string& second)
{
    const Row* row = rowOf(english);
    // A text without a row takes the same path afterwards, so its markers are still filled and
    // only the translation is lacking. The result is copied into a std::string within this one
    // expression, so no pointer from asCString is kept beyond it. Nothing translated is cached
    // here: localized is asked again on each call.
    std::string text = row ? localized(row->english, row->french, row->german).asCString() : std::string(english);
    // Comes after the choice of language, since the markers stand at different places in the three
    // texts.
    return withArguments(text, first, second);
}

// Uses the same lookup as the translation, so it is true for exactly the texts that have a row,
// whatever the current language. Like the lookup, it wants the pattern with its markers in place.
bool WriteReasonText::known(const char* english) { return rowOf(english) != nullptr; }

} // namespace orvel
