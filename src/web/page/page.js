// The page: see index.html.
