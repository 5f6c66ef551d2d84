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
