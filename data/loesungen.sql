-- Lösungen zum Arbeitsblatt „Die Welt in Zahlen“ (für Lehrkräfte).
-- Jede Lösung steht unter der Zeile mit der Nummer ihrer Aufgabe. Andere
-- richtige Lösungen sind möglich; sie liefern dieselbe Anzahl Datensätze.

-- Aufgabe 1
SELECT * FROM land;

-- Aufgabe 2
SELECT name, hauptstadt FROM land WHERE kontinent = 'Europa';

-- Aufgabe 3
SELECT name, einwohner FROM land WHERE einwohner > 100000000 ORDER BY einwohner DESC;

-- Aufgabe 4
-- Österreich steht ganz am Ende, hinter Zypern, und Dänemark hinter
-- Deutschland: SQLite vergleicht Texte Byte für Byte in ihrer Kodierung
-- (UTF-8). Umlaute liegen dort hinter allen Buchstaben von A bis Z.
SELECT name FROM land WHERE eu = 1 ORDER BY name;

-- Aufgabe 5
SELECT name, flaeche FROM land ORDER BY flaeche DESC LIMIT 10;

-- Aufgabe 6
SELECT name FROM land WHERE name LIKE '%land';

-- Aufgabe 7
SELECT name, unabhaengigkeit FROM land
WHERE unabhaengigkeit BETWEEN '1960-01-01' AND '1960-12-31'
ORDER BY unabhaengigkeit;

-- Aufgabe 8
SELECT name FROM land WHERE unabhaengigkeit IS NULL;

-- Aufgabe 9
SELECT name, einwohner FROM stadt
WHERE land = 'DEU' OR land = 'AUT' OR land = 'CHE';

-- Aufgabe 10
SELECT COUNT(*), SUM(einwohner), MAX(flaeche) FROM land;

-- Aufgabe 11
SELECT kontinent, COUNT(*) AS anzahl FROM land GROUP BY kontinent;

-- Aufgabe 12
SELECT kontinent, SUM(einwohner) AS einwohner FROM land
GROUP BY kontinent HAVING SUM(einwohner) > 1000000000;

-- Aufgabe 13
SELECT sprache, COUNT(*) AS laender FROM sprache WHERE amtlich = 1
GROUP BY sprache HAVING COUNT(*) >= 10 ORDER BY laender DESC;

-- Aufgabe 14
SELECT stadt.name, land.name, stadt.einwohner
FROM stadt JOIN land ON stadt.land = land.code
WHERE stadt.einwohner > 10000000
ORDER BY stadt.einwohner DESC;

-- Aufgabe 15
SELECT land.name FROM grenze JOIN land ON grenze.nachbar = land.code
WHERE grenze.land = 'DEU';

-- Aufgabe 16
SELECT land.name, COUNT(*) AS staedte
FROM stadt JOIN land ON stadt.land = land.code
GROUP BY land.name HAVING COUNT(*) >= 10
ORDER BY staedte DESC;

-- Aufgabe 17
SELECT fluss.name, fluss.laenge
FROM fluss
JOIN fluss_land ON fluss_land.fluss = fluss.id
JOIN land ON fluss_land.land = land.code
WHERE land.name = 'Deutschland';

-- Aufgabe 18
SELECT stadt.name, land.name
FROM stadt
JOIN land ON stadt.land = land.code
JOIN sprache ON sprache.land = land.code
WHERE sprache.sprache = 'Spanisch' AND sprache.amtlich = 1 AND stadt.hauptstadt = 1;

-- Aufgabe 19
SELECT name, einwohner FROM land
WHERE einwohner > (SELECT AVG(einwohner) FROM land);

-- Aufgabe 20
SELECT name FROM land
WHERE code NOT IN (SELECT land FROM grenze)
ORDER BY name;

-- Aufgabe 21
-- Nur sechs, weil Antarktika kein Land hat: DISTINCT zeigt nur Werte, die in
-- land vorkommen (siehe Aufgabe 25).
SELECT DISTINCT kontinent FROM land;

-- Aufgabe 22
SELECT name, einwohner / flaeche AS dichte FROM land ORDER BY dichte DESC LIMIT 10;

-- Aufgabe 23
-- Die Spalte ist als DATE angelegt. SQLite macht deshalb aus '1900' die Zahl
-- 1900, und ein Text wie '1815-06-09' gilt für SQLite immer als größer als
-- jede Zahl. '1900-01-01' ist keine Zahl, bleibt Text und wird Zeichen für
-- Zeichen verglichen, wie es sein soll.
SELECT name, unabhaengigkeit FROM land WHERE unabhaengigkeit < '1900-01-01';

-- Aufgabe 24
-- NULL heißt „unbekannt“. Jeder Vergleich mit NULL, auch = NULL und <> NULL,
-- ergibt wieder „unbekannt“ und nie „wahr“; deshalb gibt es IS NULL und
-- IS NOT NULL.
SELECT name, unabhaengigkeit FROM land
WHERE kontinent = 'Europa' AND unabhaengigkeit IS NOT NULL;

-- Aufgabe 25
-- JOIN zeigt nur Kontinente, zu denen es ein passendes Land gibt; Antarktika
-- fehlt. LEFT JOIN behält jeden Kontinent und füllt die Spalten von land mit
-- NULL. COUNT(*) zählt Zeilen, also auch diese eine Zeile ohne Land, und ergäbe
-- für Antarktika 1; COUNT(land.code) zählt nur Werte, die nicht NULL sind.
SELECT kontinent.name, COUNT(land.code) AS laender
FROM kontinent LEFT JOIN land ON land.kontinent = kontinent.name
GROUP BY kontinent.name;

-- Aufgabe 26
-- Jedes Land zählt ganz zu einem Kontinent. Russland steht bei Europa, der
-- größte Teil liegt aber in Asien: Europa bekommt zu viel, Asien zu wenig.
-- Bei Antarktika bleibt die Summe leer (NULL), weil es kein Land hat.
SELECT kontinent.name, kontinent.flaeche, SUM(land.flaeche) AS laender
FROM kontinent LEFT JOIN land ON land.kontinent = kontinent.name
GROUP BY kontinent.name;

-- Aufgabe 27
SELECT land.name
FROM grenze AS g1
JOIN grenze AS g2 ON g1.nachbar = g2.nachbar
JOIN land ON land.code = g1.nachbar
WHERE g1.land = 'DEU' AND g2.land = 'FRA';

-- Aufgabe 28
-- Danach: INSERT INTO stadt (name, land, einwohner, breite, laenge) VALUES ('Graz', 'AUT', 300000, 47.07, 15.44);
-- und dieselbe Abfrage noch einmal: 2 Datensätze.
SELECT name, einwohner FROM stadt WHERE land = 'AUT';

-- Aufgabe 29
-- Danach: UPDATE land SET eu = 1 WHERE code = 'CHE';
-- und dieselbe Abfrage noch einmal: 28 Datensätze. Ohne WHERE ändert UPDATE
-- jede Zeile: Alle 195 Länder wären in der EU.
SELECT name FROM land WHERE eu = 1 ORDER BY name;

-- Aufgabe 30
-- Danach: DELETE FROM stadt WHERE einwohner > 5000000;
-- und dieselbe Abfrage noch einmal: 0 Datensätze. Nach dem Neustart sind es
-- wieder 59: Das Programm führt alle Anweisungen in einer Transaktion aus und
-- nimmt sie beim Beenden zurück (ROLLBACK), so dass die Datenbank für die
-- nächste Stunde unverändert bleibt. Die Grenze liegt über den Städten, die
-- Aufgabe 28 hinzufügt: Die Zahl stimmt auch, wenn Graz noch da ist.
SELECT name, einwohner FROM stadt WHERE einwohner > 5000000;
