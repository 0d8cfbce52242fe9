// A test-only page for note capture in a real engine: two notable regions and text outside them.
import { createRoot } from 'react-dom/client';
import '../../../src/styles.css';
import { NotableRegion } from '../../../src/lib/noteCapture/NotableRegion';
import { NoteCapture } from '../../../src/lib/noteCapture/NoteCapture';

createRoot(document.getElementById('root')!).render(
  <NoteCapture>
    <main className="content">
      <NotableRegion source="chat" label="Northwind Logistics" projectUuid="p1" className="md">
        <p id="answer">Revenue grew 11% year on year, helped by the new cold-chain hub in Malmö.</p>
      </NotableRegion>
      <p id="own">My own question about the margins.</p>
      <NotableRegion source="document" projectUuid="p1" className="md">
        <p id="summary">The deck expects contracted capacity to cover most of the forecast.</p>
      </NotableRegion>
      <div style={{ height: 2000 }} />
    </main>
  </NoteCapture>,
);
