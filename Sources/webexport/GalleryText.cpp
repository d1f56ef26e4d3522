/*
 * Holds the wording of the export's messages and fills in their arguments. A message's enum value
 * is its row in one table, the row supplies the sentence in the current language, and the
 * formatting method then puts the arguments in place of the numbered marks. No state is kept
 * between calls. The header's enum and the table here have to be edited together, since nothing
 * but their order ties them to each other.
 */
#include "webexport/GalleryText.h"

#include "webexport/TranslatedText.h"

namespace orvel {

namespace {

// The rows stand in the order of GalleryText::Message, each with English, French and German:
// FolderInUse has the value 2 and so picks the third row, "Another export is writing into %1." A
// row inserted in one place and not in the other would shift every message after it, and an enum
// value without a row would index past the end, because the array takes its length from the rows
// alone. Some limits are spelled out in the sentences: the 8192 repeats
// GalleryModelBounds::largestPictureSide, and the six folder names repeat the list in
// GalleryLanguageCodes::namesGalleryFolder, so a change there needs one in all three languages
// here.
const TranslatedText texts[] = {
    { "The export was stopped; the gallery is not complete.", "L'exportation a été arrêtée ; la galerie est incomplète.",
        "Der Export wurde abgebrochen; die Galerie ist unvollständig." },
    { "The folder %1 holds files that no gallery export made: choose an empty folder or an earlier gallery.",
        "Le dossier %1 contient des fichiers qu'aucune exportation de galerie n'a créés : choisissez un dossier vide ou une galerie existante.",
        "Der Ordner %1 enthält Dateien, die kein Galerie-Export angelegt hat: Wählen Sie einen leeren Ordner oder eine frühere Galerie." },
    { "Another export is writing into %1.", "Une autre exportation écrit dans %1.", "Ein anderer Export schreibt in %1." },
    { "Cannot make the folder %1.", "Impossible de créer le dossier %1.", "Der Ordner %1 kann nicht angelegt werden." },
    { "Cannot write %1 (%2); the export stopped there.", "Impossible d'écrire %1 (%2) ; l'exportation s'est arrêtée là.",
        "%1 kann nicht geschrieben werden (%2); der Export endete dort." },
    { "No size could be read for %1: its page uses the preview size.",
        "Aucune taille n'a pu être lue pour %1 : sa page utilise la taille de l'aperçu.",
        "Für %1 ließ sich keine Größe lesen: Seine Seite verwendet die Vorschaugröße." },
    { "The movie %1 is linked as its original file, not converted for the web.",
        "Le film %1 est lié sous forme de fichier original, sans conversion pour le web.",
        "Der Film %1 ist als Originaldatei verlinkt, nicht für das Web konvertiert." },
    { "Could not convert %1.", "Impossible de convertir %1.", "%1 konnte nicht konvertiert werden." },
    { "Could not copy %1.", "Impossible de copier %1.", "%1 konnte nicht kopiert werden." },
    { "HTML Export", "Exportation HTML", "HTML-Export" },
    { "This movie is the original file, not converted for the web: if your browser does not play it, download it.",
        "Ce film est le fichier original, non converti pour le web : si votre navigateur ne le lit pas, téléchargez-le.",
        "Dieser Film ist die Originaldatei, nicht für das Web konvertiert: Spielt Ihr Browser ihn nicht ab, laden Sie ihn herunter." },
    { "No language of the model is published: the gallery has no pages.",
        "Aucune langue du modèle n'est publiée : la galerie n'a pas de pages.",
        "Keine Sprache des Modells ist veröffentlicht: Die Galerie hat keine Seiten." },
    { "Gallery Models", "Modèles de galerie", "Galeriemodelle" },
    { "The gallery models file could not be read: it is kept below, and the built-in models are used.",
        "Le fichier des modèles de galerie est illisible : il est conservé ci-dessous, les modèles intégrés sont utilisés.",
        "Die Datei der Galeriemodelle ist nicht lesbar: Sie bleibt unten erhalten, die eingebauten Modelle gelten." },
    { "The gallery models file could not be read: the built-in models are used, and it will not be written over.",
        "Le fichier des modèles de galerie est illisible : les modèles intégrés sont utilisés et il ne sera pas écrasé.",
        "Die Datei der Galeriemodelle ist nicht lesbar: Die eingebauten Modelle gelten, sie wird nicht überschrieben." },
    { "The gallery models could not be saved (%1); quit again to leave without them.",
        "Les modèles de galerie n'ont pas pu être enregistrés (%1) ; quittez à nouveau pour partir sans eux.",
        "Die Galeriemodelle konnten nicht gesichert werden (%1); beenden Sie erneut, um ohne sie zu gehen." },
    { "The language code \"%1\" names a folder of the gallery (css, images, javascript, media, previews, smallpreviews): choose another.",
        "Le code de langue « %1 » désigne un dossier de la galerie (css, images, javascript, media, previews, smallpreviews) : choisissez-en un autre.",
        "Der Sprachcode „%1“ benennt einen Ordner der Galerie (css, images, javascript, media, previews, smallpreviews): Wählen Sie einen anderen." },
    { "The language codes \"%1\" and \"%2\" name the same folder of the gallery: give each language a code of its own.",
        "Les codes de langue « %1 » et « %2 » désignent le même dossier de la galerie : donnez à chaque langue son propre code.",
        "Die Sprachcodes „%1“ und „%2“ benennen denselben Ordner der Galerie: Geben Sie jeder Sprache einen eigenen Code." },
    { "The picture %1 is larger than 8192 by 8192 pixels, or its size cannot be read: it is left out.",
        "L'image %1 dépasse 8192 sur 8192 pixels, ou sa taille est illisible : elle est laissée de côté.",
        "Das Bild %1 ist größer als 8192 mal 8192 Pixel, oder seine Größe ist nicht lesbar: Es wird weggelassen." },
    { "The theme lacks its template %1: the export stopped.", "Il manque au thème son modèle %1 : l'exportation s'est arrêtée.",
        "Dem Thema fehlt seine Vorlage %1: Der Export wurde beendet." },
    { "Could not convert %1: %2.", "Impossible de convertir %1 : %2.", "%1 konnte nicht konvertiert werden: %2." },
    { "Not published, as a gallery shows only pictures and movies: %1.",
        "Non publiés, car une galerie ne montre que des images et des films : %1.",
        "Nicht veröffentlicht, da eine Galerie nur Bilder und Filme zeigt: %1." },
    { "and %1 more", "et %1 autres", "und %1 weitere" },
    { "Not published, as their files are no longer where they were: %1.",
        "Non publiés, car leurs fichiers ne sont plus là où ils étaient : %1.",
        "Nicht veröffentlicht, da ihre Dateien nicht mehr dort sind, wo sie waren: %1." },
};

} // namespace

// The value is used as an index without a range check, so it must be one of the enum's own. The
// language is asked for again on each call, as no chosen sentence is stored here.
String GalleryText::text(Message message)
{
    return texts[message].current();
}

// The marks are numbered, so a translation may place them wherever its grammar wants them.
// LanguagesShareFolder with "en" and "EN" gives: The language codes "en" and "EN" name the same
// folder of the gallery. With `second` left out, a "%2" is replaced by nothing: CannotWrite would
// read "Cannot write x (); the export stopped there.", so messages with two marks need both
// arguments.
String GalleryText::format(Message message, const String& first, const String& second)
{
    String line = text(message);
    // The second first, so that a "%2" inside the first argument stays as it is.
    line.replace(String("%2"), second);
    line.replace(String("%1"), first);
    return line;
}

} // namespace orvel
