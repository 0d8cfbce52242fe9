// The styled message scroller the views use: the parts in the UI kit's manner (data-slot, classes
// merged last). Shared by the project chat and the intake conversation.
import { ArrowDownIcon } from 'lucide-react';
import { useEffect, type ComponentProps } from 'react';
import { buttonVariants } from '../ui/button';
import { cn } from '../utils';
import {
  MessageScrollerButton as ButtonPart,
  MessageScrollerContent as ContentPart,
  MessageScrollerItem as ItemPart,
  MessageScrollerProvider as ProviderPart,
  MessageScrollerRoot as RootPart,
  MessageScrollerViewport as ViewportPart,
  type MessageScrollerButtonProps,
  type MessageScrollerContentProps,
  type MessageScrollerItemProps,
  type MessageScrollerProviderProps,
  type MessageScrollerViewportProps,
  useMessageScroller,
} from './parts';

export { useMessageScroller, useMessageScrollerActions } from './parts';

export function MessageScrollerProvider(props: MessageScrollerProviderProps) {
  return <ProviderPart {...props} />;
}

export function MessageScrollerRoot({ className, ...props }: ComponentProps<'div'>) {
  return (
    <RootPart
      data-slot="message-scroller"
      className={cn('relative flex min-h-0 flex-col overflow-hidden', className)}
      {...props}
    />
  );
}

export function MessageScrollerViewport({ className, ...props }: MessageScrollerViewportProps) {
  return (
    <>
      <ViewportPart
        data-slot="message-scroller-viewport"
        className={cn(
          'min-h-0 flex-1 overflow-y-auto overscroll-contain outline-none [contain:layout]',
          '[scrollbar-gutter:stable] [scrollbar-width:thin] data-[autoscrolling]:[scrollbar-width:none]',
          className,
        )}
        {...props}
      />
      {/* The bottom 2rem fade into the page's background, laid over the viewport (the root is its
          positioned box) rather than masking it: WebKit paints a masked scroller again through an
          offscreen layer at every scroll, and a streamed answer scrolls at every rendering (about a
          quarter of the long frames while one streamed in WebKitGTK). */}
      <div
        aria-hidden="true"
        data-slot="message-scroller-fade"
        className="pointer-events-none absolute inset-x-0 bottom-0 h-8 bg-linear-to-b from-transparent to-background"
      />
    </>
  );
}

export function MessageScrollerContent({ className, ...props }: MessageScrollerContentProps) {
  return (
    <ContentPart
      data-slot="message-scroller-content"
      className={cn('flex min-h-full flex-col gap-8', className)}
      {...props}
    />
  );
}

export function MessageScrollerItem({ className, ...props }: MessageScrollerItemProps) {
  return (
    <ItemPart
      data-slot="message-scroller-item"
      className={cn('min-w-0 shrink-0 [content-visibility:auto] [contain-intrinsic-size:auto_10rem]', className)}
      {...props}
    />
  );
}

export function MessageScrollerButton({ className, direction = 'end', ...props }: MessageScrollerButtonProps) {
  return (
    <ButtonPart
      data-slot="message-scroller-button"
      data-variant="secondary"
      data-size="icon-sm"
      direction={direction}
      className={cn(
        buttonVariants({ variant: 'secondary', size: 'icon-sm' }),
        'absolute left-1/2 -translate-x-1/2 rounded-full border p-0 bg-background text-foreground shadow-sm hover:bg-muted rtl:translate-x-1/2',
        direction === 'end' ? 'bottom-4' : 'top-4',
        'data-[active=false]:pointer-events-none data-[active=false]:scale-95 data-[active=false]:opacity-0',
        direction === 'end' ? 'data-[active=false]:translate-y-full' : 'data-[active=false]:-translate-y-full',
        'transition-[opacity,transform,translate,scale] duration-[400ms] ease-[cubic-bezier(0.7,0,0.84,0)]',
        'data-[active=true]:duration-200 data-[active=true]:ease-[cubic-bezier(0.23,1,0.32,1)]',
        className,
      )}
      {...props}
    >
      {props.children ?? (
        <>
          <ArrowDownIcon className={direction === 'start' ? 'rotate-180' : undefined} aria-hidden="true" />
          <span className="sr-only">{`Scroll to ${direction}`}</span>
        </>
      )}
    </ButtonPart>
  );
}

/**
 * Keeps the newest content in view as entries arrive and grow, but only while the scroller follows the
 * bottom: a turn held near the top, or a reader who scrolled up, stays where it is. `tick` changes with
 * whatever the view adds.
 */
export function ScrollToEndOnChange({ tick }: { tick: string }) {
  const scroller = useMessageScroller();
  useEffect(() => {
    if (scroller.mode() === 'following-bottom') scroller.scrollToEnd();
  }, [tick, scroller]);
  return null;
}

/** The parts grouped under one name. */
export const MessageScroller = {
  Provider: MessageScrollerProvider,
  Root: MessageScrollerRoot,
  Viewport: MessageScrollerViewport,
  Content: MessageScrollerContent,
  Item: MessageScrollerItem,
  Button: MessageScrollerButton,
  ScrollToEndOnChange,
};
